// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests and benchmarks see of the page, loaded into it
// before its own script (never part of the site): the page object it
// announces, as window.kavrekProbe, with what they measure around it:
//  - pixels(): the canvas's picture, 720 x 400 RGBA;
//  - soundLog: every sound segment the game sent, when recordSound is set;
//  - latencies: [sent, heard] of the first tone of each stretch of play, in
//    the page's milliseconds; gaps: how late segments came that followed one
//    that had already ended (ms);
//  - readyAt, startedAt, firstFrame, audioAt: when the game could start, was
//    started (the first key or press after that), first drew, and when the
//    page opened its audio device;
//  - sleeps: how often the game gave control back to the page, draws: how
//    often it drew; asleep: whether the game is in one of its waits now,
//    sleepMs: how long it asked that wait to last (1e9 and more: until a
//    key); pressed, taken: how many keys were pressed for the game, and how
//    many of them it has taken; idleAt: the length of soundLog when the
//    speaker last said it had played everything;
//  - said, announcements(): what the announcer said, in order, and
//    logged(): what its log holds now;
//  - errors: the page's script errors and console errors, in any engine.
'use strict';

(() => {
  const probe = {
    page: null, recordSound: false, soundLog: [], latencies: [], gaps: [],
    readyAt: 0, startedAt: 0, firstFrame: 0, sleeps: 0, draws: 0,
    asleep: false, sleepMs: 0, taken: 0, idleAt: -1,
  };
  window.kavrekProbe = probe;
  probe.errors = [];
  window.addEventListener('error', (e) => probe.errors.push(String(e.message || e)));
  window.addEventListener('unhandledrejection', (e) => probe.errors.push('unhandled: ' + String(e.reason)));
  const consoleError = console.error;
  console.error = (...args) => { probe.errors.push(args.map(String).join(' ')); consoleError.apply(console, args); };
  const sentAt = new Map();
  let lastEnd = -1;
  let hooked = null;
  function hookSpeaker() {
    const { context, node } = probe.page.speaker();
    if (!node || hooked === node) return;
    hooked = node;
    node.port.addEventListener('message', (e) => {
      if (e.data === 'idle') probe.idleAt = probe.soundLog.length;
      if (e.data[0] === 'gap') probe.gaps.push((e.data[2] / context.sampleRate) * 1000);
      if (e.data[0] !== 'heard') return;
      const sent = sentAt.get(e.data[1]);
      sentAt.clear();
      if (sent === undefined) return;
      const ts = context.getOutputTimestamp();
      probe.latencies.push([sent, ts.performanceTime + (e.data[2] / context.sampleRate - ts.contextTime) * 1000]);
    });
    node.port.start();
  }
  window.addEventListener('kavrek:page', (e) => {
    const page = e.detail;
    probe.page = page;
    const { blit, sleep, sound } = page;
    page.blit = function (...args) {
      probe.draws++;
      if (!probe.firstFrame) probe.firstFrame = performance.now();
      return blit.apply(this, args);
    };
    page.sleep = function (ms) {
      probe.sleeps++;
      probe.asleep = true;
      probe.sleepMs = ms;
      return sleep.call(this, ms).finally(() => { probe.asleep = false; });
    };
    const { takeKey } = page;
    page.takeKey = function () {
      const key = takeKey.call(this);
      if (key) probe.taken++;
      return key;
    };
    page.sound = function (data) {
      if (probe.recordSound) {
        for (let i = 0; i < data.length; i += 5) probe.soundLog.push(Array.from(data.subarray(i, i + 5)));
      }
      if (data[3] !== lastEnd) sentAt.set(data[3], performance.now());
      lastEnd = data[data.length - 2] + data[data.length - 1];
      const r = sound.call(this, data);
      hookSpeaker();
      return r;
    };
  });
  window.addEventListener('kavrek:ready', () => { probe.readyAt = performance.now(); });
  // When the page opened its audio device (0: not yet).
  probe.audioAt = 0;
  if (window.AudioContext) {
    const Original = window.AudioContext;
    window.AudioContext = function (...args) {
      probe.audioAt = probe.audioAt || performance.now();
      return new Original(...args);
    };
    window.AudioContext.prototype = Original.prototype;
  }
  const started = () => { if (probe.readyAt && !probe.startedAt) probe.startedAt = performance.now(); };
  // Keys pressed for the game (pressed: all the game has had a chance to
  // take once taken reaches it).
  probe.pressed = 0;
  window.addEventListener('keydown', (e) => {
    if (probe.page && probe.page.started && !probe.page.ended && !/^F[67]$/.test(e.key)) probe.pressed++;
  }, true);
  window.addEventListener('keydown', started, true);
  window.addEventListener('pointerdown', started, true);
  // (The page draws on the canvas itself: its context is the page's.)
  probe.pixels = () => document.getElementById('kavrek-screen').getContext('2d').getImageData(0, 0, 720, 400).data;
  probe.sampleRate = () => probe.page.sampleRate();
  probe.audioFacts = () => {
    const { context, margin } = probe.page.speaker();
    return { rate: context.sampleRate, base: (context.baseLatency || 0) * 1000,
      output: (context.outputLatency || 0) * 1000, margin };
  };
  // Everything the announcer said (its log keeps only the last ones), each
  // with whether it was said again on request.
  probe.said = [];
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) if (n.nodeName === 'P') probe.said.push({ text: n.textContent, again: !!n.dataset.again });
      }
    }).observe(document.getElementById('kavrek-news'), { childList: true });
  });
  probe.announcements = () => probe.said.filter((a) => !a.again).map((a) => a.text);
  probe.logged = () => [...document.querySelectorAll('#kavrek-news > p')].map((p) => p.textContent);
})();
