// SPDX-License-Identifier: GPL-2.0-or-later
// A touch screen: a tap starts the game and brings up the system keyboard
// (the page's hidden typing field takes the focus), replies typed on that
// keyboard arrive as the game's keys, and at the filling station two large
// A and B buttons come up whose taps fill the tank.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const web = s.sharedBrowser(test);

// What a phone's keyboard sends: text through the input event only (its
// key-downs say "Unidentified"), Enter as a key.
async function tapType(page, text) {
  for (const ch of text) await page.keyboard.insertText(ch);
}
async function tapReply(page, answer, next) {
  await tapType(page, answer);
  await page.keyboard.press('Enter');
  await s.waitFor(page, next);
}
async function screenChange(page, before) {
  await page.waitForFunction((b) => [...document.querySelectorAll('#kavrek-text > div')]
    .map((x) => x.textContent).join('\n') !== b, before, { polling: 20 });
}
async function twoTaps(page) {
  const before = (await s.rows(page)).join('\n');
  await tapType(page, '  ');
  await screenChange(page, before);
}

test('a phone plays to the filling station and fills up with the on-screen buttons', { timeout: 180000 }, async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server,
    { hasTouch: true, isMobile: true, viewport: { width: 800, height: 1100 } });
  await page.tap('#kavrek-start');
  await s.waitFor(page, ['-- Start --', 'Beenden']);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'kavrek-input',
    'the typing field has the focus, so the system keyboard is up');
  assert.strictEqual(await page.isHidden('#kavrek-pad'), true, 'no pad before the filling station');
  // A tap on the screen brings the keyboard back after it was dismissed.
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('#kavrek-screen');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'kavrek-input');

  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  await tapReply(page, '3', ['(3) Ich ergebe mich.']);
  // The typing field never fills up: each character goes to the game.
  assert.strictEqual(await page.inputValue('#kavrek-input'), '');
  await tapReply(page, '1', ['(2) Bremsen']);
  await tapReply(page, '2', ['Du bremst und was nun?']);
  await tapReply(page, '2', ['Sieben Dienst-Wagen stehen hier.']);
  await tapReply(page, '2', ['7. Dienstwagen 7']);
  await tapReply(page, '3', ['Richtig geratten und logisch gedacht, prima gemacht!!!']);
  await tapType(page, ' ');
  await s.waitFor(page, ['Willst du geradeaus weiterfahren (1)']);
  await tapType(page, '1');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Willst du');
  for (let i = 0; i < 5; i++) await twoTaps(page);
  await s.waitFor(page, ['Ein großer Bär steht vor euch.']);
  await tapType(page, '2');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Bär steht vor euch');
  await twoTaps(page);
  await twoTaps(page);
  await s.waitFor(page, ['A und B']);
  await tapType(page, '   ');
  await s.waitFor(page, ['Zeit:']);

  await page.waitForSelector('#kavrek-pad:not([hidden])');
  const litres = () => page.evaluate(() => document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46));
  assert.strictEqual(await litres(), ' 0.0');
  // Twenty taps in turn: a litre. A second B in a row counts for nothing.
  for (let i = 0; i < 20; i++) await page.tap(i % 2 === 0 ? '#kavrek-key-a' : '#kavrek-key-b');
  await page.tap('#kavrek-key-b');
  await page.waitForFunction(() => document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46) === ' 1.0',
    null, { polling: 20 });
  await page.tap('#kavrek-key-a');
  await page.waitForFunction(() => document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46) === ' 1.1',
    null, { polling: 20 });
  const box = await page.locator('#kavrek-key-a').boundingBox();
  assert.ok(box.width >= 80 && box.height >= 80, `the buttons are large enough to hit: ${box.width} x ${box.height}`);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A phone upright and on its side (390 x 844 at three device pixels per
// CSS pixel, and 844 x 390).
const phones = [
  { name: 'upright', viewport: { width: 390, height: 844 } },
  { name: 'on its side', viewport: { width: 844, height: 390 } },
];
const switches = ['#kavrek-mute', '#kavrek-steady', '#kavrek-fill', '#kavrek-assist'];
const switchStates = (page) => page.evaluate((ids) => ids.map((id) => document.querySelector(id).getAttribute('aria-pressed')), switches);

for (const phone of phones) {
  test(`a phone ${phone.name}: the digits inside the screen, a tap of Enter switches nothing else on, a tap goes on`, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server,
      { hasTouch: true, isMobile: true, viewport: phone.viewport, deviceScaleFactor: 3 });
    await page.tap('#kavrek-start');
    await s.waitFor(page, ['-- Start --']);
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['Was nun?']);
    await page.waitForSelector('#kavrek-digits:not([hidden])');
    await s.settled(page);
    // Every digit and Enter within the visible part of the page, with no
    // scrolling.
    const inside = await page.evaluate(() => [...document.querySelectorAll('#kavrek-digits button')].map((b) => {
      const r = b.getBoundingClientRect();
      return { key: b.dataset.key, in: r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth, r: [r.left, r.top, r.right, r.bottom] };
    }));
    for (const b of inside) assert.ok(b.in, `${b.key} at ${b.r.map(Math.round)} of ${phone.viewport.width} x ${phone.viewport.height}`);
    const before = await switchStates(page);
    // The reply by taps: a digit, then Enter, which takes the digits away;
    // the click that follows the tap must reach nothing under the finger.
    await page.tap('#kavrek-digits [data-key="3"]');
    await page.tap('#kavrek-digits [data-key="Enter"]');
    await s.waitFor(page, ['(3) Ich ergebe mich.']);
    await s.settled(page);
    assert.deepStrictEqual(await switchStates(page), before, 'a switch changed after a tap of Enter');
    assert.strictEqual(await page.evaluate(() => Object.keys(localStorage).length), 0, 'a switch was stored');
    // The story goes on with its narration: taps on the game's screen end
    // its waits, as any key does, typing nothing.
    await page.tap('#kavrek-digits [data-key="1"]');
    await page.tap('#kavrek-digits [data-key="Enter"]');
    await s.waitFor(page, ['(2) Bremsen']);
    for (const [d, next] of [['2', 'Du bremst und was nun?'], ['2', 'Sieben Dienst-Wagen stehen hier.'], ['2', '7. Dienstwagen 7'],
      ['3', 'Richtig geratten']]) {
      await page.tap(`#kavrek-digits [data-key="${d}"]`);
      await page.tap('#kavrek-digits [data-key="Enter"]');
      await s.waitFor(page, [next]);
    }
    // "Richtig geratten ...": a narration that waits for any key.
    await s.settled(page);
    assert.strictEqual(await page.evaluate(() => kavrekProbe.page.activity.awaiting), 'key');
    await page.tap('#kavrek-screen');
    await s.waitFor(page, ['Willst du geradeaus weiterfahren (1)']);
    assert.deepStrictEqual(await switchStates(page), before);
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}

test('the digit buttons act on a click alone, as assistive technology sends it', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server,
    { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  await page.tap('#kavrek-start');
  await s.waitFor(page, ['-- Start --']);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  await page.waitForSelector('#kavrek-digits:not([hidden])');
  await page.evaluate(() => {
    document.querySelector('#kavrek-digits [data-key="3"]').click();
    document.querySelector('#kavrek-digits [data-key="Enter"]').click();
  });
  await s.waitFor(page, ['(3) Ich ergebe mich.']);
  assert.deepStrictEqual(errors, []);
  await context.close();
});
