// SPDX-License-Identifier: GPL-2.0-or-later
// The page's half of the browser front end: the canvas, the keyboard and
// touch input, the speaker's audio worklet, the screen as text for screen
// readers, starting and ending. The game (kavrek-game.js) calls the methods of
// kavrekPage; the page calls the game's kavrek_key for every key-down.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('kavrek-screen');
  // Drawn through an OffscreenCanvas where the browser has one: each change
  // (a cursor blink) then goes to the screen as the canvas's own frame,
  // without a round of the page's layout, paint and compositing (in
  // Chromium about a third of what a blink costs the browser).
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const ctx = surface.getContext('2d', { alpha: false, willReadFrequently: true });
  const startButton = $('kavrek-start');
  const loading = $('kavrek-loading');
  const muteButton = $('kavrek-mute');
  const noticeLine = $('kavrek-notice');
  const endPanel = $('kavrek-end');
  const pad = $('kavrek-pad');
  const padToggle = $('kavrek-pad-toggle');
  const input = $('kavrek-input');
  const textBox = $('kavrek-text');
  const news = $('kavrek-news');

  const WIDTH = 720;
  const HEIGHT = 400;
  const touchScreen = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;

  // --- the screen at a whole-number scale, crisp ----------------------------
  function fit() {
    const room = Math.min((window.innerWidth - 16) / WIDTH, (window.innerHeight - 120) / HEIGHT);
    // Whole numbers keep every pixel the same size; a screen narrower than
    // 720 pixels (a phone) gets the picture shrunk to fit.
    const scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.25);
    canvas.style.width = WIDTH * scale + 'px';
    canvas.style.height = HEIGHT * scale + 'px';
  }
  window.addEventListener('resize', fit);
  fit();
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, WIDTH, HEIGHT);

  // --- the screen's rows as text ---------------------------------------------
  // #kavrek-text always holds the 25 rows (not live: a screen reader reads
  // them when asked). #kavrek-news is a polite live region that says what
  // changed, once the screen has stood still for a moment, and at most every
  // few seconds while it keeps changing (the filling station's counters).
  const rows = [];
  for (let r = 0; r < 25; r++) {
    const div = document.createElement('div');
    textBox.appendChild(div);
    rows.push(div);
  }
  const QUIET_MS = 500;
  const LONGEST_MS = 3000;
  let changed = new Set();
  let quietTimer = null;
  let firstChange = 0;
  let lastSaid = '';
  function announce() {
    clearTimeout(quietTimer);
    quietTimer = null;
    const lines = [...changed].sort((a, b) => a - b).map((r) => rows[r].textContent.trim()).filter((t) => t);
    changed = new Set();
    const said = lines.join('\n');
    if (said && said !== lastSaid) {
      lastSaid = said;
      news.textContent = said;
    }
  }
  function screenText() {
    return rows.map((d) => d.textContent).join('\n');
  }

  // --- the speaker -----------------------------------------------------------
  let audio = null;
  let speaker = null;
  let gain = null;
  let muted = false;
  const pending = [];
  const soundLog = [];
  function openAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      page.notice('Kein Ton: der Browser kann keinen Ton ausgeben.');
      return;
    }
    audio = new Context({ latencyHint: 'interactive' });
    gain = audio.createGain();
    gain.connect(audio.destination);
    audio.audioWorklet.addModule('speaker-worklet.js').then(() => {
      speaker = new AudioWorkletNode(audio, 'kavrek-speaker', {
        outputChannelCount: [1],
        processorOptions: { margin: Math.round((MARGIN_MS / 1000) * audio.sampleRate) },
      });
      speaker.connect(gain);
      speaker.port.onmessage = (e) => {
        if (e.data === 'idle') speakerIdle();
        else if (e.data[0] === 'heard') heard(e.data[1], e.data[2]);
        else if (e.data[0] === 'gap') page.gaps.push(e.data[2] / audio.sampleRate * 1000);
      };
      flush();
    }, (e) => page.notice('Kein Ton: ' + e));
  }
  // The audio device runs only while there is something to play: the worklet
  // says when it has played everything, and a second later the context is
  // suspended (a running context costs CPU all the time).
  const SUSPEND_AFTER_MS = 1000;
  // How far behind its arrival the worklet plays a new stretch of play, so
  // that the game's next segments are always there in time (the game steps
  // its player in its waits, which the page's timers may wake a few
  // milliseconds late).
  const MARGIN_MS = 12;
  let suspendTimer = null;
  // A context that wakes up renders ahead at once to fill the device's
  // buffer, eating the margin: what the game plays meanwhile waits until it
  // runs, and the stretch starts with those segments in hand.
  let waking = false;
  function flush() {
    if (!speaker || waking) return;
    if (!pending.length) speakerIdle();
    while (pending.length) speaker.port.postMessage(pending.shift());
  }
  let sleeping = null;  // a suspend on its way
  function wakeAudio() {
    clearTimeout(suspendTimer);
    suspendTimer = null;
    if (waking || (audio.state !== 'suspended' && !sleeping)) return;
    waking = true;
    Promise.resolve(sleeping).then(() => audio.resume()).finally(() => { waking = false; flush(); });
  }
  function speakerIdle() {
    clearTimeout(suspendTimer);
    suspendTimer = setTimeout(() => {
      if (audio.state === 'running') sleeping = audio.suspend().finally(() => { sleeping = null; });
    }, SUSPEND_AFTER_MS);
  }
  // How long the first tone of each stretch of play took from the game's
  // call (its segment sent) until it leaves the speakers (for the
  // benchmark): [sent, heard] in the page's milliseconds. `gaps` counts the
  // segments that came after the one before had already ended (how late, in ms).
  const sentAt = new Map();
  const latencies = [];
  let lastEnd = -1;
  function heard(first, frame) {
    const sent = sentAt.get(first);
    sentAt.clear();
    if (sent === undefined) return;
    const ts = audio.getOutputTimestamp();
    const at = ts.performanceTime + (frame / audio.sampleRate - ts.contextTime) * 1000;
    latencies.push([sent, at]);
  }
  function setMuted(m) {
    muted = m;
    if (gain) gain.gain.value = m ? 0 : 1;
    muteButton.textContent = m ? 'Ton an' : 'Ton aus';
    muteButton.setAttribute('aria-pressed', String(m));
  }
  muteButton.addEventListener('click', () => setMuted(!muted));

  // --- waiting and keys ------------------------------------------------------
  let wakeSleep = null;
  const yielder = new MessageChannel();
  let yielded = null;
  yielder.port1.onmessage = () => { const y = yielded; yielded = null; if (y) y(); };
  let started = false;
  let ended = false;

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
  }
  // Key-downs wait here until the game takes them (in its next wait).
  const keyQueue = [];
  function sendKey(key, code, mods) {
    keyQueue.push({ key, code, mods });
    if (wakeSleep) wakeSleep();
  }
  // Keys the browser keeps for itself: reload, full screen, developer tools,
  // closing and switching tabs. The game still sees them go down.
  function browsersOwn(e) {
    if (e.metaKey || e.key === 'F5' || e.key === 'F11' || e.key === 'F12') return true;
    return e.ctrlKey && /^(r|R|w|W|t|T|n|N|l|L|Tab|PageUp|PageDown|\+|-|0)$/.test(e.key);
  }
  document.addEventListener('keydown', (e) => {
    if (!started) {
      if (ready && !browsersOwn(e)) {
        e.preventDefault();
        start();
      }
      return;
    }
    if (ended) return;
    // Typing on a touch screen's keyboard: the characters come with the
    // input event.
    if (e.isComposing || e.key === 'Unidentified' || e.key === 'Process') return;
    if (!browsersOwn(e)) e.preventDefault();
    sendKey(e.key, e.code, modifiers(e));
  }, true);
  input.addEventListener('input', (e) => {
    if (!started || ended) return;
    if (e.inputType === 'insertLineBreak') sendKey('Enter', 'Enter', 0);
    else if (e.inputType === 'deleteContentBackward') sendKey('Backspace', 'Backspace', 0);
    else for (const ch of e.data || '') sendKey(ch, '', 0);
    input.value = '';
  });
  input.addEventListener('keydown', (e) => {
    // Enter on some touch keyboards comes only as a key-down.
    if (started && !ended && e.key === 'Enter') input.value = '';
  });
  canvas.addEventListener('click', () => { if (started && touchScreen) input.focus(); });

  // The refuelling game's two keys as large buttons, each tap a key-down.
  function padKey(button, letter) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (started && !ended) sendKey(letter, 'Key' + letter, 1);
    });
  }
  padKey($('kavrek-key-a'), 'A');
  padKey($('kavrek-key-b'), 'B');
  let padByHand = null;  // the player's own choice, once made
  padToggle.addEventListener('click', () => {
    padByHand = pad.hidden;
    pad.hidden = !padByHand;
  });
  if (touchScreen) padToggle.hidden = false;
  // The pad comes up by itself while the screen shows a time field (the
  // filling station's "Zeit:"), unless the player chose otherwise.
  function updatePad() {
    if (!touchScreen || padByHand !== null) return;
    pad.hidden = !rows.some((d) => d.textContent.includes('Zeit:'));
  }

  // --- what the game calls -----------------------------------------------
  const page = {
    blit(heap, ptr, y0, y1) {
      const bytes = new Uint8ClampedArray(heap.buffer, ptr + y0 * WIDTH * 4, (y1 - y0) * WIDTH * 4);
      ctx.putImageData(new ImageData(bytes, WIDTH, y1 - y0), 0, y0);
      if (!page.firstFrame) page.firstFrame = performance.now();
    },
    row(r, text) {
      rows[r - 1].textContent = text;
      changed.add(r - 1);
    },
    rowsDone() {
      updatePad();
      const now = performance.now();
      if (quietTimer === null) firstChange = now;
      clearTimeout(quietTimer);
      quietTimer = setTimeout(announce, now - firstChange >= LONGEST_MS ? 0 : QUIET_MS);
    },
    sound(data) {
      if (page.recordSound) {
        for (let i = 0; i < data.length; i += 5) soundLog.push(Array.from(data.subarray(i, i + 5)));
      }
      if (!audio) return;
      if (data[3] !== lastEnd) sentAt.set(data[3], performance.now());
      lastEnd = data[data.length - 2] + data[data.length - 1];
      wakeAudio();
      if (speaker && !waking) speaker.port.postMessage(data);
      else pending.push(data);
    },
    notice(text) {
      noticeLine.textContent = text;
    },
    shutdown() {
      ended = true;
      pad.hidden = true;
      endPanel.hidden = false;
      $('kavrek-again').focus();
      if (audio) setTimeout(() => audio.suspend(), 500);
    },
    sleep(ms) {
      page.sleeps++;
      return new Promise((resolve) => {
        if (ms < 0) {
          yielded = resolve;
          yielder.port2.postMessage(0);
          return;
        }
        let timer = null;
        wakeSleep = () => { wakeSleep = null; clearTimeout(timer); resolve(); };
        if (ms < 1e9) timer = setTimeout(wakeSleep, ms);
      });
    },
    takeKey() {
      return keyQueue.shift();
    },
    sampleRate() {
      return audio ? audio.sampleRate : 48000;
    },
    audioFacts() {
      return { rate: audio.sampleRate, base: (audio.baseLatency || 0) * 1000,
        output: (audio.outputLatency || 0) * 1000, margin: MARGIN_MS };
    },
    // For checking the page from outside (the browser tests).
    screenText,
    // The canvas's picture: 720 x 400 RGBA.
    pixels() {
      return ctx.getImageData(0, 0, WIDTH, HEIGHT).data;
    },
    // Every sound segment the game sent, kept only when asked for (tests).
    recordSound: false,
    soundLog,
    latencies,
    gaps: [],
    firstFrame: 0,
    sleeps: 0,
    get started() { return started; },
    get ended() { return ended; },
  };
  window.kavrekPage = page;

  // --- starting ----------------------------------------------------------
  let ready = false;
  function start() {
    if (started || !ready) return;
    started = true;
    page.startedAt = performance.now();
    startButton.hidden = true;
    openAudio();
    if (touchScreen) input.focus();
    Module.callMain([]);
  }
  startButton.addEventListener('click', start);
  $('kavrek-again').addEventListener('click', () => location.reload());

  window.Module = {
    noInitialRun: true,
    onRuntimeInitialized() {
      ready = true;
      loading.hidden = true;
      startButton.hidden = false;
      page.readyAt = performance.now();
    },
    print(text) { console.log(text); },
    printErr(text) { console.error(text); page.notice(text); },
    onAbort(what) { page.notice('Das Spiel ist abgestürzt: ' + what); },
  };
})();
