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
