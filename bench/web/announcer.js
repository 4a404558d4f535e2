// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's announcer says over one winning game, played by keyboard
// from the page's start to its end: how many announcements, how many
// characters, how many of them block characters, and the longest one.
// Printed, never asserted.
// Usage: node bench/web/announcer.js   (after scripts/web --build)
'use strict';

const s = require('../../tests/web/support');

async function main() {
  const server = await s.serve();
  const browser = await s.launch();
  try {
    const { page, context } = await s.openPage(browser, server);
    await s.playToTheRace(page);
    for (let i = 0; i < 999; i++) await page.keyboard.press(i % 2 === 0 ? 'a' : 'b');
    await s.waitFor(page, ['Return...']);
    await page.keyboard.press('Enter');
    for (let i = 0; i < 20 && !(await page.evaluate(() => kavrekProbe.page.ended)); i++) {
      await page.waitForTimeout(400);
      await page.keyboard.press('Space');
    }
    await page.waitForTimeout(500);
    const said = await page.evaluate(() => kavrekProbe.announcements());
    if (process.env.KAVREK_SHOW) for (const a of said) console.log(`--- ${a}`);
    const chars = said.reduce((n, a) => n + [...a].length, 0);
    const blocks = said.reduce((n, a) => n + [...a].filter((c) => '█▀▄▌▐░▒▓'.includes(c)).length, 0);
    const longest = Math.max(...said.map((a) => [...a].length));
    console.log(`announcements in a winning game: ${said.length}, ${chars} characters ` +
      `(${blocks} of them block characters; the longest ${longest})`);
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
