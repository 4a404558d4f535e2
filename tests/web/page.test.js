// SPDX-License-Identifier: GPL-2.0-or-later
// The page itself: it loads without a script error and from its own folder
// only, shows the title screen pixel for pixel as the window's renderer draws
// it, at a whole-number scale with crisp pixels, and keeps its text for
// screen readers.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const web = s.sharedBrowser(test);

test('the title screen is drawn exactly as the window draws it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-web-'));
  const refFile = path.join(dir, 'title.rgb');
  execFileSync(s.nativeTool('web_reference'), ['title', refFile]);
  const ref = fs.readFileSync(refFile);
  const frame = 720 * 400 * 3;
  assert.ok(ref.length >= frame && ref.length % frame === 0, 'reference frames');

  const requests = [];
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  page.on('request', (r) => requests.push(r.url()));
  await page.keyboard.press('Space');
  await s.waitFor(page, ['-- Menü --', '-- Start --', 'Beenden']);
  // The menu flashes its title word: the canvas must equal one of the
  // pictures the renderer makes of the menu's screens, in every pixel.
  for (let sample = 0; sample < 3; sample++) {
    const rgb = Buffer.from(await page.evaluate(() => {
      const d = kavrekProbe.pixels();
      let bin = '';
      for (let i = 0; i < d.length; i += 4) bin += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      return btoa(bin);
    }), 'base64');
    assert.strictEqual(rgb.length, frame);
    let best = Infinity;
    for (let f = 0; f < ref.length / frame; f++) {
      let differ = 0;
      for (let i = 0; i < frame; i += 3) {
        const o = f * frame + i;
        if (rgb[i] !== ref[o] || rgb[i + 1] !== ref[o + 1] || rgb[i + 2] !== ref[o + 2]) differ++;
      }
      best = Math.min(best, differ);
    }
    assert.strictEqual(best, 0, `the canvas differs from every rendering of the title screen in ${best} pixels or more`);
    // The next picture the page draws.
    await page.waitForFunction((n) => kavrekProbe.draws > n, await page.evaluate(() => kavrekProbe.draws), { polling: 10 });
  }

  // Crisp and whole-number scaled, on a dark page.
  const look = await page.evaluate(() => {
    const c = document.getElementById('kavrek-screen');
    const st = getComputedStyle(c);
    return { w: c.getBoundingClientRect().width, h: c.getBoundingClientRect().height,
      rendering: st.imageRendering, body: getComputedStyle(document.body).backgroundColor };
  });
  assert.strictEqual(look.w % 720, 0, `width ${look.w}`);
  assert.strictEqual(look.h / look.w, 400 / 720);
  assert.strictEqual(look.rendering, 'pixelated');
  assert.strictEqual(look.body, 'rgb(17, 17, 17)');

  // The rows as text, 80 characters each, not read out on every change.
  const rows = await s.rows(page);
  assert.strictEqual(rows.length, 25);
  for (const r of rows) assert.strictEqual([...r].length, 80);
  assert.ok(rows[15].includes('Beenden'));
  assert.strictEqual(await page.getAttribute('#kavrek-text', 'aria-live'), 'off');
  assert.strictEqual(await page.getAttribute('#kavrek-news', 'aria-live'), 'polite');
  await s.waitFor(page, ['Beenden']);
  await page.waitForFunction(() => document.getElementById('kavrek-news').textContent.includes('-- Start --'));

  const origin = new URL(web.server.url).origin;
  for (const url of requests) assert.ok(url.startsWith(origin) || url.startsWith('data:'), url);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// The page's screenshot (what reaches the screen, not only the canvas's
// own picture) as 720 x 400 RGB, read back through an image in the page.
async function shownPicture(page) {
  const r = await page.evaluate(() => document.getElementById('kavrek-screen').getBoundingClientRect().toJSON());
  const png = await page.screenshot({ clip: { x: Math.round(r.x), y: Math.round(r.y), width: 720, height: 400 } });
  return Buffer.from(await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    if (c.width !== 720 || c.height !== 400) return '';
    let bin = '';
    for (let i = 0; i < d.length; i += 4) bin += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(bin);
  }, png.toString('base64')), 'base64');
}

test('the cursor blinks on the page as the window draws it', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await s.toTheStory(page);
  await s.settled(page);
  // Pictures of the page until both phases of the cursor were seen.
  const seen = new Map();
  for (let i = 0; i < 60 && seen.size < 2; i++) {
    const shot = await shownPicture(page);
    assert.strictEqual(shot.length, 720 * 400 * 3, 'the canvas is shown 720 x 400 at this size');
    seen.set(shot.toString('base64'), shot);
  }
  assert.strictEqual(seen.size, 2, 'the page showed one picture only: the cursor does not blink');
  const [a, b] = [...seen.values()];
  // The two differ in the cursor alone: the prompt's cursor in the cell after
  // its "? " (row 10, column 3), pixel rows 6-11 of the cell (scan lines 3-5
  // doubled), 9 pixels wide, in the yellow of the typed text, on black.
  const cellX = 2 * 9;
  const cellY = 9 * 16;
  let on = null;
  for (let y = 0; y < 400; y++) {
    for (let x = 0; x < 720; x++) {
      const o = (y * 720 + x) * 3;
      const inCursor = x >= cellX && x < cellX + 9 && y >= cellY + 6 && y < cellY + 12;
      if (!inCursor) {
        assert.ok(a[o] === b[o] && a[o + 1] === b[o + 1] && a[o + 2] === b[o + 2], `pixel ${x},${y} blinks`);
        continue;
      }
      const pa = a.readUIntBE(o, 3);
      const pb = b.readUIntBE(o, 3);
      on = on || (pa === 0xffff55 ? a : b);
      const off = on === a ? b : a;
      assert.strictEqual(on.readUIntBE(o, 3), 0xffff55, `cursor pixel ${x},${y} when shown`);
      assert.strictEqual(off.readUIntBE(o, 3), 0x000000, `cursor pixel ${x},${y} when hidden`);
      assert.notStrictEqual(pa, pb);
    }
  }
  // And what the page shows is the canvas's picture, pixel for pixel.
  const d = Buffer.from(await page.evaluate(() => {
    const p = kavrekProbe.pixels();
    let bin = '';
    for (let i = 0; i < p.length; i += 4) bin += String.fromCharCode(p[i], p[i + 1], p[i + 2]);
    return btoa(bin);
  }), 'base64');
  assert.ok(d.equals(a) || d.equals(b), 'the canvas holds one of the two pictures shown');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('keys the browser would act on go to the game', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  // Noted after the page's own handler has seen each key.
  await page.evaluate(() => {
    window.seen = [];
    window.addEventListener('keydown', (e) => window.seen.push([e.key, e.defaultPrevented]));
  });
  const keys = ['Tab', 'Backspace', 'F1', 'F3', 'ArrowDown', 'PageDown', 'Space', 'Shift', "'", 'F5'];
  for (const k of keys) await page.keyboard.press(k);
  const seen = await page.evaluate(() => window.seen);
  assert.deepStrictEqual(seen.map(([k]) => k), ['Tab', 'Backspace', 'F1', 'F3', 'ArrowDown', 'PageDown', ' ', 'Shift', "'", 'F5']);
  // F5 (reload) stays the browser's; the others are the game's alone.
  for (const [k, prevented] of seen) assert.strictEqual(prevented, k !== 'F5', `${k}: the browser ${prevented ? 'does not act' : 'acts'}`);
  // Tab kept the focus on the game, and the menu's highlight went down to Info.
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'kavrek-frame');
  await s.waitFor(page, ['-- Info --']);
  assert.ok(!(await s.rows(page))[11].includes('-- Start --'));
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the site is made of its own files only', () => {
  for (const name of fs.readdirSync(s.site)) {
    if (!/\.(html|js|css)$/.test(name)) continue;
    const text = fs.readFileSync(path.join(s.site, name), 'utf8');
    const external = text.match(/(src|href)\s*=\s*["']?(https?:)?\/\/[^"' >]+/g);
    assert.strictEqual(external, null, `${name} loads ${external}`);
    assert.ok(!/@import\s+url\(\s*["']?https?:/.test(text), `${name} imports from elsewhere`);
  }
});
