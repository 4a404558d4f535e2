// SPDX-License-Identifier: GPL-2.0-or-later
// The page on the screens players have: phones upright and on their side and
// a small tablet (touch, several device pixels per pixel): never wider than
// the screen, the game's screen inside it and drawn after a tap, the choice
// digits as buttons at a prompt; on a desktop, browser zoom and the "fill
// the window" switch make the game larger; and with reduced motion asked
// for, nothing on the screen moves.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const web = s.sharedBrowser(test);

// The canvas as the player sees it: its box on the page, and the share of
// its shown pixels (a screenshot) that are not black.
async function shown(page) {
  const box = await page.evaluate(() => document.getElementById('kavrek-screen').getBoundingClientRect().toJSON());
  const png = await page.screenshot({ clip: { x: Math.max(box.x, 0), y: Math.max(box.y, 0), width: box.width, height: box.height } });
  const lit = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 90) n++;
    return n / (d.length / 4);
  }, png.toString('base64'));
  return { box, lit };
}

const devices = [
  { name: 'phone upright', viewport: { width: 390, height: 844 }, scale: 3, fillsWidth: true },
  { name: 'phone on its side', viewport: { width: 844, height: 390 }, scale: 3, fillsHeight: true },
  { name: 'small tablet', viewport: { width: 768, height: 1024 }, scale: 2, fillsWidth: true },
];

for (const d of devices) {
  test(`${d.name}: the page fits, the title is drawn after a tap`, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server,
      { hasTouch: true, isMobile: true, viewport: d.viewport, deviceScaleFactor: d.scale });
    const { width, height } = d.viewport;
    await page.tap('#kavrek-start');
    await s.waitFor(page, ['-- Start --', 'Beenden']);
    await s.settled(page);
    const pageWidth = await page.evaluate(() => Math.max(document.documentElement.scrollWidth, document.body.scrollWidth));
    assert.ok(pageWidth <= width, `the page is ${pageWidth} px wide on a screen of ${width}`);
    const { box, lit } = await shown(page);
    assert.ok(box.x >= 0 && box.right <= width + 0.5, `the screen is drawn from ${box.x} to ${box.right}`);
    assert.ok(box.y >= 0 && box.bottom <= height + 0.5, `the screen is drawn from ${box.y} to ${box.bottom} of ${height}`);
    assert.ok(Math.abs(box.width / box.height - 720 / 400) < 0.01, `${box.width} x ${box.height}`);
    if (d.fillsWidth) assert.ok(box.width >= width - 1, `${box.width} of ${width} px wide`);
    if (d.fillsHeight) assert.ok(box.height >= height - 1, `${box.height} of ${height} px high`);
    // What reaches the screen lights about as much of it as the title menu's
    // own picture does (its banner and entries: about 1 %).
    const drawn = await page.evaluate(() => {
      const p = kavrekProbe.pixels();
      let n = 0;
      for (let i = 0; i < p.length; i += 4) if (p[i] + p[i + 1] + p[i + 2] > 90) n++;
      return n / (p.length / 4);
    });
    assert.ok(drawn > 0.005, `the title menu's picture is ${(drawn * 100).toFixed(2)} % lit`);
    assert.ok(Math.abs(lit - drawn) < 0.4 * drawn, `${(lit * 100).toFixed(2)} % of the screen is lit, ` +
      `${(drawn * 100).toFixed(2)} % of the picture`);
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}

test('a phone at a prompt: the digit buttons and Enter send their keys', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server,
    { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  await page.tap('#kavrek-start');
  await s.waitFor(page, ['-- Start --']);
  assert.strictEqual(await page.isHidden('#kavrek-digits'), true, 'no digits at the title menu');
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  await page.waitForSelector('#kavrek-digits:not([hidden])');
  const box = await page.locator('#kavrek-digits [data-key="3"]').boundingBox();
  assert.ok(box.width >= 40 && box.height >= 40, `a digit button is ${box.width} x ${box.height}`);
  const row = await page.evaluate(() => document.getElementById('kavrek-digits').getBoundingClientRect().right);
  assert.ok(row <= 390, `the digits reach ${row}`);
  await page.tap('#kavrek-digits [data-key="3"]');
  await page.tap('#kavrek-digits [data-key="Enter"]');
  await s.waitFor(page, ['(3) Ich ergebe mich.']);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'kavrek-input', 'the system keyboard stays');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// The canvas's width in device pixels.
async function deviceWidth(page) {
  return page.evaluate(() => document.getElementById('kavrek-screen').getBoundingClientRect().width * devicePixelRatio);
}

// Zoomed in until the game's screen is wider than the window (a laptop's
// window at 200 % and 400 %), and opened in a window 320 CSS pixels wide:
// the screen never starts left of the page's edge, and scrolling reaches its
// right edge.
test('zoomed in or in a narrow window, the whole screen can be reached', async (t) => {
  for (const { name, viewport, zoom } of [
    { name: '200 %', viewport: { width: 1280, height: 800 }, zoom: 2 },
    { name: '400 %', viewport: { width: 1280, height: 800 }, zoom: 4 },
    { name: '320 CSS pixels', viewport: { width: 320, height: 640 }, zoom: 1 },
  ]) {
    await t.test(name, async () => {
      const { page, context, errors } = await s.openPage(web.browser, web.server, { viewport });
      await page.keyboard.press('Enter');
      await s.waitFor(page, ['-- Start --']);
      if (zoom !== 1) {
        // Zoom: the same window, `zoom` times the device pixels per page pixel.
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setDeviceMetricsOverride', { width: viewport.width / zoom,
          height: viewport.height / zoom, deviceScaleFactor: zoom, mobile: false });
        await page.waitForFunction((z) => devicePixelRatio === z, zoom);
        await s.frames(page);
      }
      const box = () => page.evaluate(() => {
        const r = document.getElementById('kavrek-screen').getBoundingClientRect();
        return { left: r.left, right: r.right, width: r.width, view: document.documentElement.clientWidth };
      });
      const first = await box();
      assert.ok(first.left >= 0, `the screen starts at ${first.left}`);
      await page.evaluate(() => window.scrollTo(document.documentElement.scrollWidth, 0));
      await s.frames(page);
      const scrolled = await box();
      assert.ok(scrolled.right <= scrolled.view + 0.5, `scrolled right, the screen ends at ${scrolled.right} of ${scrolled.view}`);
      if (zoom === 1) assert.ok(first.right <= first.view + 0.5, `${first.right} of ${first.view}: no scrolling needed`);
      assert.deepStrictEqual(errors, []);
      await context.close();
    });
  }
});

test('browser zoom and "fill the window" make the game larger', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server, { viewport: { width: 1920, height: 1080 } });
  const before = await deviceWidth(page);
  assert.strictEqual(before % 720, 0, `crisp at first: ${before}`);
  // Zoom 200 %: the same window, twice the device pixels per page pixel.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 960, height: 540, deviceScaleFactor: 2, mobile: false });
  await page.waitForFunction(() => devicePixelRatio === 2);
  await s.frames(page);
  const zoomed = await deviceWidth(page);
  assert.ok(zoomed > before, `zoomed in, the screen is ${zoomed} device pixels wide, was ${before}`);
  await cdp.send('Emulation.clearDeviceMetricsOverride');

  // A laptop's window: whole-number 1x, or filled (smoothly) when asked.
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.waitForFunction(() => innerWidth === 1366);
  await s.frames(page);
  const plain = await deviceWidth(page);
  assert.strictEqual(plain, 720);
  await page.click('#kavrek-fill');
  const filled = await deviceWidth(page);
  assert.ok(filled > 1.4 * plain && filled <= 1366, `filled: ${filled}`);
  assert.strictEqual(await page.getAttribute('#kavrek-fill', 'aria-pressed'), 'true');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Where nothing the title menu does would be shown, the game does not wake
// the page for it: it sleeps until a key (or a few seconds), and the passes
// slept through are run then, the key coming in the one it came in.
for (const how of ['reduced motion', 'a hidden tab']) {
  test(`with ${how}, the title menu sleeps until a key, which moves the menu as before`, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server,
      how === 'reduced motion' ? { reducedMotion: 'reduce' } : {});
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['-- Start --']);
    if (how === 'a hidden tab') {
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
    }
    await page.waitForFunction(() => kavrekProbe.asleep && kavrekProbe.sleepMs >= 4000, null,
      { polling: 20, timeout: 10000 });
    const sleeps = await page.evaluate(() => kavrekProbe.sleeps);
    const taken = await s.taken(page);
    await page.keyboard.press('ArrowDown');
    await s.keysTaken(page, taken, 1);
    if (how === 'a hidden tab') {
      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
        document.dispatchEvent(new Event('visibilitychange'));
      });
    }
    await s.waitFor(page, ['-- Info --']);
    assert.ok(!(await s.rows(page)).some((r) => r.includes('-- Start --')), 'Start is no longer marked');
    assert.ok(await page.evaluate((n) => kavrekProbe.sleeps - n, sleeps) >= 1);
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}

test('with reduced motion, the title menu and a prompt stand still', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server, { reducedMotion: 'reduce' });
  assert.strictEqual(await page.getAttribute('#kavrek-steady', 'aria-pressed'), 'true');
  const clip = await page.evaluate(() => document.getElementById('kavrek-screen').getBoundingClientRect().toJSON());
  // The title's word would change colour, the cursor blink, each time the
  // game wakes to redraw: pairs of pictures with two of its wakes between
  // (or none, where it waits for a key with no time set), a few times at each.
  const still = async (where) => {
    for (let i = 0; i < 4; i++) {
      const a = await page.screenshot({ clip });
      await s.woken(page, await page.evaluate(() => kavrekProbe.sleeps));
      await s.frames(page);
      const b = await page.screenshot({ clip });
      assert.ok(a.equals(b), `${where}: the screen changed between two of the game's wakes (pair ${i + 1})`);
    }
  };
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  await s.settled(page);
  await still('the title menu');
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  await s.settled(page);
  await still('a prompt');
  // The switch turns motion back on: the cursor blinks again.
  await page.click('#kavrek-steady');
  let moved = false;
  const first = await page.screenshot({ clip });
  for (let i = 0; i < 10 && !moved; i++) {
    await s.woken(page, await page.evaluate(() => kavrekProbe.sleeps), 1);
    await s.frames(page);
    moved = !(await page.screenshot({ clip })).equals(first);
  }
  assert.ok(moved, 'with the switch off the cursor blinks');
  assert.deepStrictEqual(errors, []);
  await context.close();
});
