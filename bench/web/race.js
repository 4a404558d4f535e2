// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmarks' way to the filling station: the winning game's replies and
// keys, from the page's start to the race's first poll.
'use strict';

const s = require('../../tests/web/support');

// Plays from the page's start to the filling station's race, as the winning
// game goes.
async function toTheRace(page) {
  const screenChange = (before) => page.waitForFunction((b) => [...document.querySelectorAll('#kavrek-text > div')]
    .map((x) => x.textContent).join('\n') !== b, before, { polling: 20 });
  const twoWaits = async () => {
    const before = (await s.rows(page)).join('\n');
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await screenChange(before);
  };
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  for (const [answer, next] of [['3', '(3) Ich ergebe mich.'], ['1', '(2) Bremsen'], ['2', 'Du bremst und was nun?'],
    ['2', 'Sieben Dienst-Wagen stehen hier.'], ['2', '7. Dienstwagen 7'], ['3', 'Richtig geratten']]) {
    await s.reply(page, answer, [next]);
  }
  await page.keyboard.press('Space');
  await s.waitFor(page, ['Willst du geradeaus weiterfahren (1)']);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Willst du');
  for (let i = 0; i < 5; i++) await twoWaits();
  await s.waitFor(page, ['Ein großer Bär steht vor euch.']);
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Bär steht vor euch');
  await twoWaits();
  await twoWaits();
  await s.waitFor(page, ['A und B']);
  for (let i = 0; i < 3; i++) await page.keyboard.press('Space');
  await s.waitFor(page, ['Zeit:']);
}

module.exports = { toTheRace };
