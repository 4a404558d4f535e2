// SPDX-License-Identifier: GPL-2.0-or-later
// The page's pictures in docs/screenshots/ (headless Chromium's own
// screenshots): the start overlay, the title menu, and a phone at the
// filling station with its A and B buttons.
// Usage: node tests/web/screenshots.js   (after scripts/web --build)
'use strict';

const path = require('node:path');
const s = require('./support');

const out = (name) => path.join(s.root, 'docs/screenshots', name);

async function main() {
  const server = await s.serve();
  const browser = await s.launch();
  try {
    const desk = await s.openPage(browser, server, { viewport: { width: 1520, height: 940 } });
    await desk.page.screenshot({ path: out('web-start.png') });
    await desk.page.keyboard.press('Enter');
    await s.waitFor(desk.page, ['-- Start --', 'Beenden']);
    await s.settled(desk.page);
    await desk.page.screenshot({ path: out('web-title.png') });
    await desk.context.close();

    const phone = await s.openPage(browser, server,
      { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
    const p = phone.page;
    await p.tap('#kavrek-start');
    await s.waitFor(p, ['Beenden']);
    await p.keyboard.press('Enter');
    for (const [answer, next] of [['3', 'Ich ergebe mich.'], ['1', 'Bremsen'], ['2', 'Du bremst'],
      ['2', 'Sieben Dienst-Wagen'], ['2', '7. Dienstwagen 7'], ['3', 'Richtig geratten']]) {
      await s.reply(p, answer, [next]);
    }
    await p.keyboard.press('Shift');
    await s.reply(p, '1', ['']);
    await s.waitUntilGone(p, 'Willst du');
    for (let i = 0; i < 5; i++) {
      const before = (await s.rows(p)).join('\n');
      await p.keyboard.press('Shift');
      await p.keyboard.press('Shift');
      await p.waitForFunction((b) => [...document.querySelectorAll('#kavrek-text > div')]
        .map((d) => d.textContent).join('\n') !== b, before);
    }
    await s.reply(p, '2', ['']);
    await s.waitUntilGone(p, 'Bär steht vor euch');
    for (let i = 0; i < 7; i++) await p.keyboard.press('Shift');
    await s.waitFor(p, ['Zeit:']);
    const before = await s.taken(p);
    for (let i = 0; i < 120; i++) await p.tap(i % 2 ? '#kavrek-key-b' : '#kavrek-key-a');
    await s.keysTaken(p, before, 120);
    await s.frames(p);
    await p.screenshot({ path: out('web-phone-station.png') });
    await phone.context.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
