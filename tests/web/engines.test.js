// SPDX-License-Identifier: GPL-2.0-or-later
// The page in each browser engine players have (Chromium, Firefox, WebKit):
// the title drawn as the window draws it, in the canvas and on the screen at
// twice the size with sharp pixels; keys, umlauts and Shift alone; a prompt
// answered; the race counting; a second visit with the network gone; the one
// file opened from disk; a recording played. Chromium once more with a
// window (under Xvfb), where the page must show on the screen too.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');
const { engines } = require('./engines');

const required = process.env.KAVREK_BROWSER_TESTS === 'required';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-engines-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

// The pictures the window's renderer makes of the title menu (it flashes).
let titleFrames = null;
function titleReference() {
  if (!titleFrames) {
    const file = path.join(work, 'title.rgb');
    execFileSync(s.nativeTool('web_reference'), ['title', file]);
    titleFrames = fs.readFileSync(file);
  }
  return titleFrames;
}
const FRAME = 720 * 400 * 3;
// How many pixels `rgb` (720 x 400) differs in from the closest title frame.
function titleDifference(rgb) {
  const ref = titleReference();
  let best = Infinity;
  for (let f = 0; f < ref.length / FRAME; f++) {
    let differ = 0;
    for (let i = 0; i < FRAME; i += 3) {
      const o = f * FRAME + i;
      if (rgb[i] !== ref[o] || rgb[i + 1] !== ref[o + 1] || rgb[i + 2] !== ref[o + 2]) differ++;
    }
    best = Math.min(best, differ);
  }
  return best;
}

const screenText = () => [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent).join('\n');
const showing = (tab, texts, timeout) => tab.waitFor((want) => {
  const all = [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent).join('\n');
  return want.every((t) => all.includes(t));
}, texts, timeout);
const gone = (tab, text) => tab.waitFor((t) => ![...document.querySelectorAll('#kavrek-text > div')]
  .map((d) => d.textContent).join('\n').includes(t), text);
const startable = (tab, timeout = 30000) => tab.waitFor(() => {
  const b = document.getElementById('kavrek-start');
  return b && !b.hidden;
}, null, timeout);

// The canvas's own picture (720 x 400 RGB).
async function canvasPicture(tab) {
  return Buffer.from(await tab.evaluate(() => {
    const d = kavrekProbe.pixels();
    let bin = '';
    for (let i = 0; i < d.length; i += 4) bin += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(bin);
  }), 'base64');
}

// What reaches the screen where the canvas is, read from a screenshot of the
// viewport: at `scale` screen pixels per game pixel, whether every game pixel
// is one colour throughout (sharp), and the picture at one screen pixel per
// game pixel (720 x 400 RGB).
async function shownPicture(tab, scale) {
  const png = await tab.screenshot();
  return tab.evaluate(async ({ b64, scale }) => {
    const r = document.getElementById('kavrek-screen').getBoundingClientRect();
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const at = { x: Math.round(r.x * devicePixelRatio), y: Math.round(r.y * devicePixelRatio) };
    const d = g.getImageData(at.x, at.y, 720 * scale, 400 * scale).data;
    const w = 720 * scale;
    let blurred = 0;
    let bin = '';
    for (let y = 0; y < 400; y++) {
      for (let x = 0; x < 720; x++) {
        const o = (y * scale * w + x * scale) * 4;
        for (let dy = 0; dy < scale; dy++) {
          for (let dx = 0; dx < scale; dx++) {
            const q = ((y * scale + dy) * w + x * scale + dx) * 4;
            if (d[q] !== d[o] || d[q + 1] !== d[o + 1] || d[q + 2] !== d[o + 2]) blurred++;
          }
        }
        bin += String.fromCharCode(d[o], d[o + 1], d[o + 2]);
      }
    }
    return { size: [r.width, r.height], image: [img.width, img.height], blurred, rgb: btoa(bin) };
  }, { b64: png.toString('base64'), scale });
}

// Until the page shows one of the title's pictures, sharp (the title word
// flashes, and a screenshot may catch a frame the canvas has not shown yet).
async function titleShownSharp(tab, scale) {
  let last = null;
  for (let i = 0; i < 10; i++) {
    last = await shownPicture(tab, scale);
    last.differ = titleDifference(Buffer.from(last.rgb, 'base64'));
    if (last.blurred === 0 && last.differ === 0) return last;
  }
  return last;
}

async function twoWaits(tab, key) {
  const before = await tab.evaluate(screenText);
  await tab.press(key);
  await tab.press(key);
  await tab.waitFor((b) => [...document.querySelectorAll('#kavrek-text > div')]
    .map((x) => x.textContent).join('\n') !== b, before);
}

async function reply(tab, answer, next) {
  await tab.type(answer);
  await tab.press('Enter');
  await showing(tab, next);
}

async function noErrors(tab) {
  assert.deepStrictEqual(await tab.evaluate(() => kavrekProbe.errors), []);
}

for (const engine of engines) {
  const skip = engine.available() ? false : `${engine.name} is not installed`;
  if (skip && required) {
    test(`${engine.name}: installed`, () => assert.fail(`${skip} (scripts/deps test installs it)`));
    continue;
  }
  test(engine.name, { skip, timeout: 600000 }, async (t) => {
    const server = await s.serve(s.site, { probe: true });
    const browser = await engine.launch();
    t.after(async () => {
      await browser.close();
      server.close();
    });

    await t.test('the title, keys, umlauts, Shift alone, a prompt answered and the race counting', async () => {
      // Room for the screen at twice its size.
      const tab = await browser.open(server.url, { width: 1500, height: 1000 });
      try {
        await startable(tab);
        await tab.press('Enter');  // starts the page; the game does not see it
        await showing(tab, ['-- Menü --', '-- Start --', 'Beenden']);
        await tab.waitFor(() => kavrekProbe.draws > 0);
        assert.strictEqual(titleDifference(await canvasPicture(tab)), 0, 'the canvas holds the title as the window draws it');
        const shown = await titleShownSharp(tab, 2);
        assert.deepStrictEqual(shown.size, [1440, 800], 'twice the size');
        assert.strictEqual(shown.blurred, 0, 'screen pixels of another colour inside a game pixel');
        assert.strictEqual(shown.differ, 0, 'pixels of the screen that differ from the title');

        await tab.press('Enter');
        await showing(tab, ['Was nun?', '(1) Ich bleibe stehen und ergebe mich!']);
        // Umlauts are typed as themselves; Backspace takes them back.
        await tab.type('äöü');
        await showing(tab, ['? äöü']);
        for (let i = 0; i < 3; i++) await tab.press('Backspace');
        await gone(tab, '? äöü');
        await reply(tab, '3', ['(3) Ich ergebe mich.']);
        for (const [answer, next] of [['1', '(2) Bremsen'], ['2', 'Du bremst und was nun?'],
          ['2', 'Sieben Dienst-Wagen stehen hier.'], ['2', '7. Dienstwagen 7'], ['3', 'Richtig geratten']]) {
          await reply(tab, answer, [next]);
        }
        await tab.press(' ');
        await showing(tab, ['Willst du geradeaus weiterfahren (1)']);
        await reply(tab, '1', []);
        await gone(tab, 'Willst du');
        // Five narration screens of two waits each; Shift alone ends both
        // waits of the fourth.
        for (let screen = 1; screen <= 5; screen++) await twoWaits(tab, screen === 4 ? 'Shift' : ' ');
        await showing(tab, ['Ein großer Bär steht vor euch.']);
        await tab.waitFor(() => [...document.querySelectorAll('#kavrek-text > div')]
          .some((d) => d.textContent.startsWith('>         ')));
        assert.ok((await tab.evaluate(screenText)).includes('> ' + ' '.repeat(8) + ' '.repeat(70)),
          'eight blanks typed at the prompt, none for Shift');
        await reply(tab, '2', []);
        await gone(tab, 'Bär steht vor euch');
        await twoWaits(tab, ' ');
        await twoWaits(tab, ' ');
        await showing(tab, ['A und B']);
        for (let i = 0; i < 3; i++) await tab.press(' ');
        await tab.waitFor(() => document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46) === ' 0.0');
        // A and B in turn: each press counted, a twentieth of a litre.
        for (let i = 0; i < 40; i++) await tab.press(i % 2 ? 'b' : 'a');
        await tab.waitFor(() => document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46) === ' 2.0');
        await noErrors(tab);
      } finally {
        await tab.close();
      }
    });

    await t.test('a second visit plays with the network gone', async () => {
      const offline = await s.serve(s.site, { probe: true });
      const tab = await browser.open(offline.url);
      try {
        await tab.waitFor(() => navigator.serviceWorker.controller !== null);
        offline.close();
        await tab.reload();
        await startable(tab);
        await tab.press('Enter');
        await showing(tab, ['-- Start --']);
        await noErrors(tab);
      } finally {
        await tab.close();
        offline.close();
      }
    });

    await t.test('the one file opened from disk', async () => {
      const file = path.join(work, `kavrek-${engine.name}.html`);
      fs.writeFileSync(file, s.withProbe(fs.readFileSync(path.join(path.dirname(s.site), 'kavrek.html'), 'utf8')));
      const tab = await browser.open('file://' + file);
      try {
        await startable(tab);
        await tab.press('Enter');
        await showing(tab, ['-- Start --']);
        await tab.press('Enter');
        await showing(tab, ['Was nun?']);
        await noErrors(tab);
      } finally {
        await tab.close();
      }
    });

    await t.test('a recording dropped on the page plays', async () => {
      const tab = await browser.open(server.url);
      try {
        await startable(tab);
        const recording = fs.readFileSync(path.join(s.root, 'tests/platform/record/golden/win.rec'), 'utf8');
        await tab.evaluate((text) => {
          const dt = new DataTransfer();
          dt.items.add(new File([text], 'win.rec', { type: 'text/plain' }));
          const at = document.getElementById('kavrek-frame');
          for (const type of ['dragover', 'drop']) {
            at.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));
          }
        }, recording);
        // The recording's keys, not the player's, take the game on.
        await showing(tab, ['Was nun?'], 20000);
        await showing(tab, ['Sieben Dienst-Wagen stehen hier.'], 30000);
        await tab.press('Escape');
        await tab.waitFor(() => /Esc/.test(document.getElementById('kavrek-notice').textContent));
        await noErrors(tab);
      } finally {
        await tab.close();
      }
    });
  });
}

test('chromium with a window shows the title on the screen', { timeout: 120000,
  skip: !engines[0].available() || !fs.existsSync('/usr/bin/Xvfb') ? 'no chromium or Xvfb' : false }, async () => {
  const server = await s.serve(s.site, { probe: true });
  const browser = await engines[0].launch({ headed: true });
  try {
    const tab = await browser.open(server.url, { width: 1500, height: 1000 });
    await startable(tab);
    await tab.press('Enter');
    await showing(tab, ['-- Start --']);
    const shown = await titleShownSharp(tab, 2);
    assert.strictEqual(shown.differ, 0, 'pixels on the screen that differ from the title');
    assert.strictEqual(shown.blurred, 0);
    await noErrors(tab);
  } finally {
    await browser.close();
    server.close();
  }
});
