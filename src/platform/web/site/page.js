// SPDX-License-Identifier: GPL-2.0-or-later
// The page's half of the browser front end: the canvas, the keyboard and
// touch input, the speaker's audio worklet, the screen as text and the
// announcer for screen readers, the page's own controls, starting and ending.
// An ES module: it imports the game's module factory (kavrek-game.js) and
// hands it the page object below as `page`; the game calls its methods. Nothing
// lands on window: the page announces its object once, with the event
// "kavrek:page", to whoever listens.

import createKavrek from './kavrek-game.js';
// The page's own messages in the chosen language (German or English), built
// from the program's translations.
import { messagesFor } from './messages.js';
// Downloading the game's recording, and playing a recording file again.
import { setUpRecordings } from './recordings.js';
import { summaryLines } from './summary.js';

const browserLanguages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
// The page's messages follow the game's language, chosen on the page (tr
// always asks the table of the language chosen last).
let messages = messagesFor(['de']);
const tr = (message, ...args) => messages(message, ...args);

const $ = (id) => document.getElementById(id);
const canvas = $('kavrek-screen');
// Drawn on the canvas itself, in every browser. (A canvas handed over to an
// OffscreenCanvas saves Chromium a part of what a blink costs, but whether
// its frames reach the screen depends on how the browser composites, which
// no script can ask: with some switches it stays black; and WebKit scales
// it smoothly whatever the page's style says.)
const ctx = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
const frame = $('kavrek-frame');
const startButton = $('kavrek-start');
const loading = $('kavrek-loading');
const bar = $('kavrek-bar');
const muteButton = $('kavrek-mute');
const noticeLine = $('kavrek-notice');
const endPanel = $('kavrek-end');
const pad = $('kavrek-pad');
const padToggle = $('kavrek-pad-toggle');
const digits = $('kavrek-digits');
const input = $('kavrek-input');
const textBox = $('kavrek-text');
const news = $('kavrek-news');

const WIDTH = 720;
const HEIGHT = 400;
const touchScreen = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;

// --- settings the player keeps between visits -------------------------------
// (A sandboxed frame may have no storage: the settings then last one visit.)
function stored(name) {
  try { return localStorage.getItem('kavrek-' + name); } catch { return null; }
}
function store(name, value) {
  try { localStorage.setItem('kavrek-' + name, value); } catch { /* no storage */ }
}
// A switch of the page: a button with aria-pressed, its state kept.
function toggle(button, name, initial, changed) {
  let on = initial;
  const show = () => button.setAttribute('aria-pressed', String(on));
  show();
  button.addEventListener('click', () => {
    on = !on;
    store(name, on ? '1' : '0');
    show();
    changed(on);
  });
  return () => on;
}
const reducedMotion = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
const steadyStored = stored('steady');
// A steady screen: the cursor and blinking text stay shown (the game's
// timing is the same).
const steady = toggle($('kavrek-steady'), 'steady', steadyStored === null ? reducedMotion : steadyStored === '1',
  () => { if (wakeSleep) wakeSleep(); });
// High contrast: every text colour lifted until it stands out from its
// background (off: the game's own colours).
const highContrast = toggle($('kavrek-contrast'), 'contrast', stored('contrast') === '1',
  () => { if (wakeSleep) wakeSleep(); });
const filling = toggle($('kavrek-fill'), 'fill', stored('fill') === '1', fit);
// The announcer's words shown on the page, large (the "Text" switch).
const historyBox = $('kavrek-history');
function showText(on) {
  historyBox.classList.toggle('kavrek-hidden', !on);
  historyBox.classList.toggle('kavrek-textview', on);
  if (on) historyBox.scrollTop = historyBox.scrollHeight;
}
const textShown = toggle($('kavrek-textview'), 'text', stored('text') === '1', showText);
showText(textShown());
// The race's help: before a game, whether it starts with the help on (kept);
// during a game, up to the end of the race, the switch works as F2 does in
// the game: on, each press stronger, then off. The game says the level
// beside the screen (its notice), and the switch shows it.
const assistButton = $('kavrek-assist');
let helpLevel = stored('assist') === '1' ? 1 : 0;
function showHelp() {
  assistButton.setAttribute('aria-pressed', String(helpLevel > 0));
  assistButton.dataset.level = String(helpLevel);
}
showHelp();
assistButton.addEventListener('click', () => {
  if (started && !ended) {
    sendKey('F2', 'F2', 0);
    return;
  }
  helpLevel = helpLevel > 0 ? 0 : 1;
  store('assist', helpLevel > 0 ? '1' : '0');
  showHelp();
});
const assist = () => helpLevel > 0;
let helpInGame = null;  // the game's level of the help, once it is loaded

// --- the game's language ----------------------------------------------------
// German, the game's own, or English: chosen with the switch before the
// start, and kept. Where the player has not chosen yet, the language the
// page's link names (?lang=en, as a game host may link it) is offered, or
// else English to a browser whose first language is not German.
const LANGUAGES = ['de', 'en'];
const storedLanguage = stored('language');
const linked = new URLSearchParams(location.search).get('lang');
const offered = LANGUAGES.includes(linked) ? linked
  : String(browserLanguages[0] || '').toLowerCase().startsWith('de') ? 'de' : 'en';
let language = LANGUAGES.includes(storedLanguage) ? storedLanguage : offered;
// The page's own words in English; the German ones are those of index.html.
const ENGLISH = {
  'kavrek-start': 'Click or press a key to start',
  'kavrek-loading': 'Kavrek is loading …',
  'kavrek-help': 'The game takes every key. F6: to the page\'s buttons and back into the game. F7: have ' +
    'the screen read out again. The buttons “Deutsch” and “English” choose the game\'s language, German ' +
    'or English, before the start.',
  'kavrek-mute': 'Mute',
  'kavrek-steady': 'Steady picture',
  'kavrek-fill': 'Fill the window',
  'kavrek-assist': 'Help with refuelling',
  'kavrek-fullscreen': 'Full screen',
  'kavrek-transcript': 'Save the transcript',
  'kavrek-recording': 'Save the recording',
  'kavrek-replay-label': 'Play a recording',
  'kavrek-pad-toggle': 'A/B keys',
  'kavrek-end-text': 'The game is over.',
  'kavrek-again': 'Play again',
  '@kavrek-bar': 'The page\'s buttons',
  '@kavrek-language': 'The game\'s language',
  '@kavrek-input': 'The game\'s keyboard',
  '@kavrek-text': 'The game\'s screen',
  '@kavrek-history': 'What the game said',
};
// The first text of an element (a label keeps its file input).
function textNode(el) {
  return [...el.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()) || null;
}
const GERMAN = {};
for (const key of Object.keys(ENGLISH)) {
  const el = $(key.replace(/^@/, ''));
  if (!el) continue;
  GERMAN[key] = key.startsWith('@') ? el.getAttribute('aria-label') : textNode(el).textContent.trim();
}
const languageButtons = { de: $('kavrek-lang-de'), en: $('kavrek-lang-en') };
function showLanguage() {
  document.documentElement.lang = language;
  messages = messagesFor([language]);
  const words = language === 'en' ? ENGLISH : GERMAN;
  for (const [key, text] of Object.entries(words)) {
    const el = $(key.replace(/^@/, ''));
    if (!el) continue;
    if (key.startsWith('@')) el.setAttribute('aria-label', text);
    else textNode(el).textContent = text;
  }
  for (const [tag, button] of Object.entries(languageButtons)) button.setAttribute('aria-pressed', String(tag === language));
}
for (const [tag, button] of Object.entries(languageButtons)) {
  button.addEventListener('click', () => {
    if (tag === language) return;
    language = tag;
    store('language', tag);
    showLanguage();
    if (started) page.notice(tr('The language applies from the next game on.'));
  });
}
showLanguage();

// --- the screen's size -----------------------------------------------------
// Crisp: a whole number of device pixels per pixel of the game's screen where
// one fits; smaller screens (a phone upright) get it scaled down smoothly to
// their width. On a touch screen, and when the player asks the page to fill
// the window, the largest size that fits. The size is worked out for the
// window as it was at the zoom the page was opened with, so that the
// browser's zoom makes the game larger or smaller, as it does any page.
const openedAt = window.devicePixelRatio || 1;
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const zoom = ratio / openedAt;
  const vv = window.visualViewport;
  const width = document.documentElement.clientWidth || window.innerWidth;
  const height = vv ? vv.height : window.innerHeight;
  const sideways = touchScreen && width > height;
  // Room for the page's controls below, except on a phone on its side,
  // where the game's screen fills the height (the controls are a scroll
  // away) but for the digits a prompt wants (with their margins).
  const digitRow = digits.hidden ? 0 : digits.offsetHeight + 16;
  const below = sideways ? digitRow : bar.offsetHeight + (pad.hidden ? 0 : pad.offsetHeight) + digitRow + 8;
  const margin = touchScreen ? 0 : 16;
  const room = Math.min(((width * zoom - margin) * openedAt) / WIDTH,
    (Math.max(height * zoom - below, 100) * openedAt) / HEIGHT);
  let scale;  // device pixels per pixel, at the zoom the page was opened with
  if (room < 1 || touchScreen) scale = room;
  else if (filling()) scale = Math.floor(room) >= 0.9 * room ? Math.floor(room) : room;
  else scale = Math.floor(room);
  canvas.style.width = (WIDTH * scale) / openedAt + 'px';
  canvas.style.height = (HEIGHT * scale) / openedAt + 'px';
}
window.addEventListener('resize', fit);
// The on-screen keyboard: the visible part of the page shrinks; the game's
// screen is sized to it and kept in sight, so the prompt stays above the keys.
if (window.visualViewport) {
  window.visualViewport.addEventListener('resize', () => {
    fit();
    const r = frame.getBoundingClientRect();
    const vv = window.visualViewport;
    if (r.top < vv.offsetTop || r.bottom > vv.offsetTop + vv.height) frame.scrollIntoView({ block: 'start' });
  });
}
fit();
ctx.fillStyle = '#000';
ctx.fillRect(0, 0, WIDTH, HEIGHT);

// --- the screen's rows as text, and the announcer ----------------------------
// #kavrek-text always holds the 25 rows (not live: a screen reader reads
// them when asked). #kavrek-news is a log: each announcement is added to it
// (the game as plain text tells it: pictures by name, the station in words,
// a cue for each wait), the last ones kept to be read again.
const rows = [];
for (let r = 0; r < 25; r++) {
  const div = document.createElement('div');
  textBox.appendChild(div);
  rows.push(div);
}
// The game says which of its lines are English (the page is German): their
// text is marked with its language wherever the page gives it as text, so
// that a screen reader says it in that language.
function fillMarked(el, text, passages) {
  el.textContent = '';
  let at = 0;
  for (;;) {
    let next = null;
    let nextAt = text.length;
    for (const p of passages) {
      const i = p.text ? text.indexOf(p.text, at) : -1;
      if (i >= 0 && i < nextAt) { next = p; nextAt = i; }
    }
    if (!next) break;
    if (nextAt > at) el.append(text.slice(at, nextAt));
    const span = document.createElement('span');
    span.lang = next.language;
    span.textContent = next.text;
    el.append(span);
    at = nextAt + next.text.length;
  }
  if (at < text.length) el.append(text.slice(at));
}
const rowTexts = rows.map(() => '');
function showRow(r) {
  const on = activity ? activity.passages.filter((p) => p.row === r) : [];
  fillMarked(rows[r - 1], rowTexts[r - 1], on);
}
// What the game says comes in pieces, one per wait: each wait for the player
// ends an announcement.
const GATHER_MS = 150;
const HISTORY = 30;
let said = '';
let gatherTimer = null;
// What has been said of the screen now showing (F7 says it all again).
let screenSaid = { screen: null, parts: [], passages: [] };
let typing = false;  // a typed line's prompt has been said
let typedLine = '';  // what has been typed at it, as plain text echoes it
let heard = [];  // the English lines told since the last announcement
function addToLog({ text, passages }, again) {
  const p = document.createElement('p');
  fillMarked(p, text, passages);
  if (again) p.dataset.again = '1';
  news.appendChild(p);
  while (news.childElementCount > HISTORY) news.firstElementChild.remove();
  if (textShown()) historyBox.scrollTop = historyBox.scrollHeight;
}
function sayGathered() {
  clearTimeout(gatherTimer);
  gatherTimer = null;
  const text = said.replace(/[ \t]+\n/g, '\n').replace(/\n{3,}/g, '\n\n').trim();
  said = '';
  if (!text) return;
  const announcement = { text, passages: heard };
  heard = activity ? [...activity.passages] : [];
  addToLog(announcement, false);
  // A cleared screen starts what F7 says again; what is said while it shows
  // (its text, then the cue of its wait, say) is added to it.
  const screen = activity ? activity.screen : null;
  if (screen !== screenSaid.screen) screenSaid = { screen, parts: [], passages: [] };
  screenSaid.parts.push(text);
  for (const p of announcement.passages) {
    if (!screenSaid.passages.some((q) => q.text === p.text && q.language === p.language)) screenSaid.passages.push(p);
  }
}
// The current screen again (F7): everything said since it was drawn.
function sayAgain() {
  if (gatherTimer) sayGathered();
  if (screenSaid.parts.length) addToLog({ text: screenSaid.parts.join('\n'), passages: screenSaid.passages }, true);
}

// --- the speaker -----------------------------------------------------------
// The page's audio rate, fixed: the game steps its speaker at this rate from
// the start.
const RATE = 48000;
let audio = null;
let speaker = null;
let gain = null;
let muted = false;
const pending = [];
function openAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  // (Older browsers have Web Audio but no worklets to play the game's
  // speaker with.)
  if (!Context || !window.AudioWorkletNode) {
    page.notice(tr('No sound: the browser cannot play sound.'));
    return;
  }
  // A phone plays it as it plays music, with its ringer switched off too.
  try {
    if (navigator.audioSession) navigator.audioSession.type = 'playback';
  } catch { /* the session keeps its own type */ }
  try {
    audio = new Context({ latencyHint: 'interactive', sampleRate: RATE });
    if (!audio.audioWorklet) throw new Error('AudioWorklet');
  } catch (e) {
    audio = null;
    page.notice(tr('No sound: %s', e));
    return;
  }
  gain = audio.createGain();
  gain.gain.value = muted ? 0 : 1;
  gain.connect(audio.destination);
  timeResume();
  audio.audioWorklet.addModule('speaker-worklet.js').then(() => {
    speaker = new AudioWorkletNode(audio, 'kavrek-speaker', {
      outputChannelCount: [1],
      processorOptions: { margin: Math.round((MARGIN_MS / 1000) * audio.sampleRate) },
    });
    speaker.connect(gain);
    speaker.port.onmessage = (e) => {
      if (e.data === 'idle') speakerIdle();
    };
    flush();
  }, (e) => page.notice(tr('No sound: %s', e)));
}
// A running audio device costs CPU all the time, silent or not (in
// Chromium some 3 % of a core). Where it starts again at once (Chromium,
// a few milliseconds), it is suspended a second after the worklet has
// played everything; where starting again takes long (Firefox: most of a
// second, longer than a tone may wait), it runs all the time the game is
// played and the page is seen. Which one the browser is, the page learns by
// suspending and resuming the new device once, before the game has anything
// to play. Out of sight, and once the game has ended, the device is
// suspended; every key and tap starts it again if it is not running (a
// phone's browser stops it during a call).
const SUSPEND_AFTER_MS = 1000;
const QUICK_RESUME_MS = 20;
let quickResume = false;
let suspendTimer = null;
// How far behind its arrival the worklet plays a new stretch of play, so
// that the game's next segments are always there in time (the game steps
// its player in its waits, which the page's timers may wake a few
// milliseconds late).
const MARGIN_MS = 12;
// A context that wakes up renders ahead at once to fill the device's
// buffer, eating the margin: what the game plays meanwhile waits until it
// runs, and the stretch starts with those segments in hand.
let waking = false;
function flush() {
  if (!speaker || waking) return;
  // (Nothing to play: the device may sleep, as after the last sound.)
  if (!pending.length) speakerIdle();
  while (pending.length) speaker.port.postMessage(pending.shift());
}
let sleeping = null;  // a suspend on its way
function wakeAudio() {
  if (!audio || ended || document.hidden || audio.state === 'closed' || (audio.state === 'running' && !sleeping)) return;
  clearTimeout(suspendTimer);
  suspendTimer = null;
  // At once, inside the key or tap that called: a phone's browser starts
  // sound nowhere else.
  if (!sleeping) audio.resume().catch(() => {});
  if (waking) return;
  waking = true;
  Promise.resolve(sleeping).then(() => audio.resume()).catch(() => {}).finally(() => { waking = false; flush(); });
}
function timeResume() {
  waking = true;
  const from = performance.now();
  // (Asked for together: the resume waits for the suspend.)
  Promise.all([audio.suspend(), audio.resume()]).then(() => {
    quickResume = performance.now() - from < QUICK_RESUME_MS;
  }, () => {}).finally(() => { waking = false; flush(); });
}
function speakerIdle() {
  clearTimeout(suspendTimer);
  suspendTimer = quickResume ? setTimeout(sleepAudio, SUSPEND_AFTER_MS) : null;
}
function sleepAudio() {
  if (audio && audio.state === 'running' && !sleeping) sleeping = audio.suspend().finally(() => { sleeping = null; });
}
// The button's name stays; aria-pressed says whether the sound is off. Kept
// between visits like the other switches.
muted = toggle(muteButton, 'mute', stored('mute') === '1', (m) => {
  muted = m;
  if (gain) gain.gain.value = m ? 0 : 1;
})();

// --- focus: the game, or the page's controls -------------------------------
// The game's region (or, on a touch screen once started, the typing field)
// has the focus from the start and after every click or tap, so that the
// first key works even inside another site's frame. F6 goes to the page's
// controls, where Tab, Enter and Space work as on any page, and back.
function gameTarget() {
  return touchScreen && started && !ended ? input : frame;
}
function focusGame() {
  gameTarget().focus({ preventScroll: true });
}
function inControls(el) {
  return !!el && el !== document.body && (bar.contains(el) || endPanel.contains(el));
}
function focusControls() {
  const first = [...bar.querySelectorAll('button')].find((b) => !b.hidden && !b.disabled);
  if (first) first.focus();
}
function pressed(e) {
  if (e.type === 'pointerdown' && started) wakeAudio();
  if (pad.contains(e.target) || digits.contains(e.target)) return;
  // A control clicked with the mouse or a tap gives the keys back to the
  // game at once (the next key is meant for it, not for the button); one
  // used from the keyboard keeps the focus, as on any page.
  if (inControls(e.target)) {
    if (e.type === 'click' && e.detail > 0) focusGame();
    return;
  }
  focusGame();
}
document.addEventListener('pointerdown', pressed);
// A touch's emulated mouse-down comes later and focuses the game's region
// (it can take the focus): the click after it settles where the keys go.
document.addEventListener('click', pressed);
const fullscreenButton = $('kavrek-fullscreen');
if (document.fullscreenEnabled) {
  fullscreenButton.hidden = false;
  fullscreenButton.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('kavrek').requestFullscreen().then(focusGame, (e) => page.notice(tr('No full screen: %s', e)));
  });
}

// --- waiting and keys ------------------------------------------------------
let wakeSleep = null;
const yielder = new MessageChannel();
let yielded = null;
yielder.port1.onmessage = () => { const y = yielded; yielded = null; if (y) y(); };
let started = false;
let ended = false;
let gameLanguageTag = null;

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
  if (e.key === 'F6' && !e.ctrlKey && !e.altKey && !e.metaKey) {
    e.preventDefault();
    if (inControls(document.activeElement)) focusGame();
    else focusControls();
    return;
  }
  // F7 says the screen again wherever the focus is.
  if (e.key === 'F7' && !e.ctrlKey && !e.altKey && !e.metaKey) {
    e.preventDefault();
    sayAgain();
    return;
  }
  // The page's own controls: keys do what they do on any page.
  if (inControls(document.activeElement)) return;
  if (!started) {
    if (ready && !browsersOwn(e)) {
      e.preventDefault();
      start();
    }
    return;
  }
  if (ended) return;
  wakeAudio();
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

// --- touch: the choice digits at a prompt, the A/B pad in the race ----------
// A button press is a key-down; the typing field keeps the focus (and the
// system keyboard stays as it was).
// The click a browser sends after a tap that was a key is dropped: it goes
// where the finger is lifted, which may be a button that has just moved
// there (the digits go when Enter ends the line).
let tapWasKey = false;
document.addEventListener('pointerdown', () => { tapWasKey = false; }, true);
document.addEventListener('click', (e) => {
  if (!tapWasKey || e.detail === 0) return;
  tapWasKey = false;
  e.preventDefault();
  e.stopPropagation();
}, true);
function tapKey(button, key, code, mods, held) {
  let repeat = null;
  const release = () => { if (repeat) clearInterval(repeat); repeat = null; };
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (!started || ended) return;
    tapWasKey = true;
    sendKey(key, code, mods);
    // With the race's help on, a touch held fills while it is held, as a
    // held key repeats; without it, a touch is one press.
    release();
    if (held && helpLevel > 0 && activity && activity.awaiting === 'race')
      repeat = setInterval(() => { if (started && !ended) sendKey(key, code, mods); else release(); }, 100);
  });
  // A click with no press before it (as assistive technology sends it) is
  // the key too.
  button.addEventListener('click', () => {
    if (started && !ended) sendKey(key, code, mods);
  });
  for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, release);
}
// A tap on the game's screen, where the game waits for any key (a
// narration's pause) or for Enter, is that key: Shift for any key, which
// types nothing ahead.
frame.addEventListener('pointerdown', (e) => {
  if (e.pointerType === 'mouse' || !started || ended || !activity || !canvas.contains(e.target)) return;
  if (activity.awaiting === 'key') sendKey('Shift', 'ShiftLeft', 1);
  else if (activity.awaiting === 'enter') sendKey('Enter', 'Enter', 0);
  else return;
  tapWasKey = true;
});
for (const b of digits.querySelectorAll('button')) {
  const k = b.dataset.key;
  tapKey(b, k, k === 'Enter' ? 'Enter' : 'Digit' + k, 0);
}
tapKey($('kavrek-key-a'), 'A', 'KeyA', 1, true);
tapKey($('kavrek-key-b'), 'B', 'KeyB', 1, true);
let padByHand = null;  // the player's own choice, once made
padToggle.addEventListener('click', () => {
  padByHand = pad.hidden;
  pad.hidden = !padByHand;
});
if (touchScreen) padToggle.hidden = false;
// What the game last said it is doing (null until it first says).
let activity = null;
// The pad comes up by itself in the race, the digits at a typed line, on a
// touch screen only.
function updateControls() {
  if (!touchScreen || !activity) return;
  const wasDigits = digits.hidden;
  const wasPad = pad.hidden;
  digits.hidden = activity.awaiting !== 'line';
  if (padByHand === null) pad.hidden = activity.awaiting !== 'race';
  if (wasDigits !== digits.hidden || wasPad !== pad.hidden) fit();
}

// --- a hidden tab ------------------------------------------------------------
// Nothing is drawn while the page is out of sight (the game asks before each
// drawing and sets no timer for blinking); the game's own time goes on, as
// on the machine it was written for: a running race keeps counting down.
// Shown again, the game is woken to bring the canvas up to date.
document.addEventListener('visibilitychange', () => {
  if (document.hidden) sleepAudio();
  else wakeAudio();
  if (!document.hidden && wakeSleep) wakeSleep();
});

// --- the transcript ----------------------------------------------------------
// The game as plain text so far, the same text kavrek --transcript writes.
const transcriptButton = $('kavrek-transcript');
transcriptButton.addEventListener('click', () => {
  if (!game) return;
  const text = page.transcript();
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  a.download = 'kavrek.txt';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
});

// --- what the game calls -----------------------------------------------------
const page = {
  // The game's own messages in the page's language, from the same catalogue.
  tr: (message) => tr(message),
  blit(heap, ptr, y0, y1) {
    const bytes = new Uint8ClampedArray(heap.buffer, ptr + y0 * WIDTH * 4, (y1 - y0) * WIDTH * 4);
    ctx.putImageData(new ImageData(bytes, WIDTH, y1 - y0), 0, y0);
  },
  row(r, text) {
    rowTexts[r - 1] = text;
    showRow(r);
  },
  rowsDone() {},
  tell(what) {
    const marked = new Set([...(activity ? activity.passages : []), ...what.passages].map((p) => p.row));
    activity = what;
    for (const p of what.passages) {
      if (!heard.some((h) => h.text === p.text && h.language === p.language)) heard.push(p);
    }
    for (const r of marked) showRow(r);
    updateControls();
  },
  // What the game's plain text added since the last wait. Said at once
  // when the game waits for the player; pieces written in the game's own
  // pauses are gathered first. At a prompt (said with what it wants), an
  // edit is said as it is made ("[gelöscht: 2]"), and when Enter takes the
  // line, the line as typed, edits and all: the reply as the game took it
  // is its end.
  announce(text) {
    const waiting = activity ? activity.awaiting : 'key';
    if (typing) {
      const end = text.indexOf('\n');
      typedLine += end < 0 ? text : text.slice(0, end);
      if (end < 0) {
        if (text.includes('[gel\u00f6scht:')) {
          said = text;
          sayGathered();
        }
        return;
      }
      said = typedLine || '[leer]';
      typedLine = '';
      typing = false;
      sayGathered();
      text = text.slice(end + 1);
      if (!text) return;
    }
    said += text;
    typing = waiting === 'line';
    clearTimeout(gatherTimer);
    if (waiting === 'nothing') gatherTimer = setTimeout(sayGathered, GATHER_MS);
    else sayGathered();
  },
  sound(data) {
    if (!audio) {
      pending.push(data);
      return;
    }
    // Something to play: the device stays awake.
    clearTimeout(suspendTimer);
    suspendTimer = null;
    wakeAudio();
    if (speaker && !waking) speaker.port.postMessage(data);
    else pending.push(data);
  },
  notice(text) {
    noticeLine.textContent = text;
    // The help says itself in a notice: the switch follows it.
    if (helpInGame) {
      helpLevel = helpInGame();
      showHelp();
    }
  },
  shutdown() {
    ended = true;
    pad.hidden = true;
    digits.hidden = true;
    endPanel.hidden = false;
    if (gatherTimer) sayGathered();
    $('kavrek-again').focus();
    if (audio) setTimeout(() => audio.suspend(), 500);
  },
  sleep(ms) {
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
    return RATE;
  },
  hidden() {
    return document.hidden;
  },
  contrast() {
    return highContrast();
  },
  steady() {
    return steady();
  },
  // For those who look at the page from outside (the tests and benchmarks
  // listen for "kavrek:page"): the speaker.
  speaker() { return { context: audio, node: speaker, margin: MARGIN_MS }; },
  // The game as plain text so far (what the transcript button downloads).
  transcript() { return game ? game.UTF8ToString(game._kavrek_transcript()) : ''; },
  // The recording file the game replays, and the end of its replay.
  replayBytes() { return recordings.replayBytes(); },
  replayOver(problem, stopped, outcome) { recordings.replayOver(problem, stopped, outcome); },
  // The language the game's text is in (a replay's is its recording's): a
  // screen reader reads the screen and the announcements in it.
  gameLanguage(tag) {
    gameLanguageTag = tag;
    textBox.lang = tag;
    news.lang = tag;
  },
  get language() { return gameLanguageTag; },
  get activity() { return activity; },
  get started() { return started; },
  get ended() { return ended; },
};

// --- starting ----------------------------------------------------------------
let ready = false;
let game = null;
// `replay`: the game plays the recording file the page holds (a link's
// recording is played by the first click or key, as a game is started).
function start(replay = recordings.takeLink()) {
  if (started || !ready) return;
  started = true;
  startButton.hidden = true;
  transcriptButton.disabled = false;
  recordings.gameStarted();
  focusGame();
  game.callMain(replay ? ['--replay'] : ['--lang', language, ...(assist() ? ['--assist'] : [])]);
  // The audio device once the first frame is on its way: opening it can
  // take a tenth of a second. (A browser that lets sound start only inside a
  // key or tap keeps it suspended: the player's next key starts it.)
  requestAnimationFrame(() => setTimeout(openAudio, 0));
}
startButton.addEventListener('click', () => start());
const recordings = setUpRecordings({
  tr, notice: (text) => page.notice(text), game: () => (ready ? game : null), started: () => started,
  startReplay: () => start(true), button: $('kavrek-recording'), picker: $('kavrek-replay'),
  dropZone: document.documentElement, shareButton: $('kavrek-share'), shareLink: $('kavrek-share-link'),
  summary: $('kavrek-summary'), summaryLines,
});
$('kavrek-again').addEventListener('click', () => location.reload());

window.dispatchEvent(new CustomEvent('kavrek:page', { detail: page }));
frame.focus({ preventScroll: true });
createKavrek({
  page,
  noInitialRun: true,
  // Beside the game's script, wherever that is (a blob: URL when the whole
  // game is one file).
  locateFile: (name, dir) => dir + name,
  print(text) { console.log(text); },
  printErr(text) { console.error(text); page.notice(text); },
  onAbort(what) { page.notice(tr('The game has crashed: %s', what)); },
}).then((instance) => {
  game = instance;
  helpInGame = () => instance._kavrek_help_level();
  ready = true;
  loading.hidden = true;
  startButton.hidden = false;
  recordings.gameLoaded();
  window.dispatchEvent(new CustomEvent('kavrek:ready'));
}, (e) => page.notice(tr('The game cannot be loaded: %s', e)));
