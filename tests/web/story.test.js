// SPDX-License-Identifier: GPL-2.0-or-later
// The winning game played in the page: Start with Enter, the story with typed
// replies and the puzzle, a pause ended by Shift alone, the filling station
// won with 999 presses, the escape ending and the end of the program, with the
// screen's text following along for screen readers and the announcer telling
// the game in words.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const web = s.sharedBrowser(test);

// Which of the 25 x 80 cells show something on the canvas (not one colour
// throughout), compared with the text rows: a character cell that is not a
// blank must show pixels, a blank must show none (the cursor's cell aside).
async function textMatchesCanvas(page) {
  return page.evaluate(() => {
    const d = kavrekProbe.pixels();
    const rows = [...document.querySelectorAll('#kavrek-text > div')].map((x) => [...x.textContent]);
    const wrong = [];
    for (let r = 0; r < 25; r++) {
      for (let col = 0; col < 80; col++) {
        const base = ((r * 16) * 720 + col * 9) * 4;
        // Uniform: one colour throughout; bars: each pixel row of the first
        // eight columns one colour (the cursor over a blank draws such bars).
        let uniform = true;
        let bars = true;
        for (let y = 0; y < 16; y++) {
          const row0 = ((r * 16 + y) * 720 + col * 9) * 4;
          for (let x = 0; x < 9; x++) {
            const o = ((r * 16 + y) * 720 + col * 9 + x) * 4;
            if (d[o] !== d[base] || d[o + 1] !== d[base + 1] || d[o + 2] !== d[base + 2]) uniform = false;
            if (x < 8 && (d[o] !== d[row0] || d[o + 1] !== d[row0 + 1] || d[o + 2] !== d[row0 + 2])) bars = false;
          }
        }
        const ch = rows[r][col];
        const solid = '█▀▄▌▐'.includes(ch);
        const blankShown = uniform || bars;
        if (!solid && (ch === ' ') !== (ch === ' ' ? blankShown : uniform)) wrong.push(`${r + 1},${col + 1} "${ch}"`);
      }
    }
    return wrong;
  });
}

async function twoWaits(page, key = 'Space') {
  const before = (await s.rows(page)).join('\n');
  await s.pressTaken(page, key);
  assert.strictEqual((await s.rows(page)).join('\n'), before, 'one key press left the screen');
  await page.keyboard.press(key);
  await page.waitForFunction((b) => [...document.querySelectorAll('#kavrek-text > div')]
    .map((x) => x.textContent).join('\n') !== b, before, { polling: 20 });
}

test('the winning game, played in the page', { timeout: 240000 }, async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await page.keyboard.press('Enter');  // starts the page; the game does not see it
  await s.waitFor(page, ['-- Menü --', '-- Start --', 'Beenden']);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?', '(1) Ich bleibe stehen und ergebe mich!', '(3) Ich laufe in die Nebenstrasse']);
  assert.deepStrictEqual(await textMatchesCanvas(page), [], 'the text rows and the canvas agree');

  await s.reply(page, '3', ['(3) Ich ergebe mich.']);
  await s.reply(page, '1', ['(2) Bremsen', '(4) Mit Vollgas wenden und auf die andere Autobahnseite fahren']);
  await s.reply(page, '2', ['Du bremst und was nun?', '(3) Weiterfahren']);
  await s.reply(page, '2', ['Sieben Dienst-Wagen stehen hier.', '(2) Ich rate mal.']);
  // A typing slip mended with Backspace: the game sees both keys.
  await page.keyboard.type('9');
  await page.keyboard.press('Backspace');
  await s.reply(page, '2', ['1. Dienstwagen 1', '7. Dienstwagen 7']);
  const puzzle = await s.rows(page);
  assert.strictEqual(puzzle[1].trimEnd(), ' 1     2     3     4     5    6    7');
  assert.deepStrictEqual(await textMatchesCanvas(page), []);
  await s.reply(page, '3', ['Richtig geratten und logisch gedacht, prima gemacht!!!']);

  await page.keyboard.press('Space');
  await s.waitFor(page, ['Willst du geradeaus weiterfahren (1)  oder in die rechte Ausfahrt (2)?']);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Willst du');

  // Five narration screens of two waits; on the fourth, Shift alone ends
  // both waits: it goes down like any key but types nothing.
  for (let screen = 1; screen <= 5; screen++) await twoWaits(page, screen === 4 ? 'Shift' : 'Space');
  await s.waitFor(page, ['Ein großer Bär steht vor euch. Was wollt ihr tun?', '2. Ihn um den Weg zur nächsten Tankstelle fragen']);
  // The blanks of the other eight waits stand typed at the prompt; Shift's
  // two added none.
  const bear = await s.rows(page);
  const prompt = bear.find((r) => r.startsWith('> '));
  assert.ok(prompt !== undefined, bear.join('\n'));
  await page.waitForFunction(() => [...document.querySelectorAll('#kavrek-text > div')]
    .some((d) => d.textContent.startsWith('>         ')), null, { polling: 20 });
  assert.strictEqual((await s.rows(page)).find((r) => r.startsWith('> ')), '> ' + ' '.repeat(8) + ' '.repeat(70));

  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Bär steht vor euch');
  await twoWaits(page);   // the last narration
  await twoWaits(page);   // the filling station in words
  await s.waitFor(page, ['A und B']);
  for (let i = 0; i < 3; i++) await page.keyboard.press('Space');
  await page.waitForFunction(() => {
    const r = [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent);
    return r[12].slice(42, 46) === ' 0.0' && r[4].slice(69, 74) === 'Zeit:';
  }, null, { polling: 20 });
  assert.strictEqual(await page.isHidden('#kavrek-pad'), true, 'no touch pad without a touch screen');

  // 999 presses in turn; every one counted (0.05 litres each).
  for (let sent = 0; sent < 999;) {
    const n = Math.min(100, 999 - sent);
    for (let i = 0; i < n; i++) await page.keyboard.press((sent + i) % 2 === 0 ? 'a' : 'b');
    sent += n;
    if (sent === 999) break;
    const litres = (sent * 0.05).toFixed(1).padStart(4, ' ');
    await page.waitForFunction((l) => document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46) === l,
      litres, { polling: 20, timeout: 10000 });
  }
  await s.waitFor(page, ['Return...']);
  assert.strictEqual((await s.rows(page))[8].trimEnd(), 'Return...');
  // Its English cue is marked as English where the page gives the text: in
  // the announcement, in the row, and when F7 says it again.
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) => a.includes('Return...')));
  await page.keyboard.press('F7');
  await page.waitForFunction(() => kavrekProbe.said.some((a) => a.again && a.text.includes('Return...')));
  const marks = await s.languageMarks(page);
  const returned = marks.log.filter((p) => p.text.includes('Return...'));
  assert.strictEqual(returned.length, 2, 'said, and said again');
  for (const p of returned) {
    assert.deepStrictEqual(p.marked, [['en', 'Return...']]);
    assert.ok(p.rest.includes('Schnell bezahlst du das Benzin'), p.rest);
  }
  assert.deepStrictEqual(marks.rows.map((r) => r.marked), marks.rows.map((r, i) => (i === 8 ? [['en', 'Return...']] : [])));

  // The ending: Enter, the credits, a key for each pause, the farewell line
  // and the last key; then the page says the game has ended and the last
  // screen stays.
  await page.keyboard.press('Enter');
  let last = '';
  // Each time the game waits, the key it waits for (Enter at "Return...",
  // any key elsewhere), taken before the next.
  for (const end = Date.now() + 60000; !(await page.evaluate(() => kavrekProbe.page.ended)) && Date.now() < end;) {
    const awaiting = await page.evaluate(() => new Promise((resolve) => {
      const check = () => {
        if (kavrekProbe.page.ended) resolve('ended');
        else if (kavrekProbe.asleep && kavrekProbe.page.activity.awaiting !== 'nothing') resolve(kavrekProbe.page.activity.awaiting);
        else setTimeout(check, 20);
      };
      check();
    }));
    if (awaiting === 'ended') break;
    last = (await s.rows(page)).join('\n');
    const taken = await s.taken(page);
    await page.keyboard.press(awaiting === 'enter' ? 'Enter' : 'Space');
    await page.waitForFunction((t) => kavrekProbe.page.ended || kavrekProbe.taken > t, taken, { polling: 20, timeout: 10000 });
  }
  await page.waitForSelector('#kavrek-end:not([hidden])', { timeout: 10000 });
  const final = (await s.rows(page)).join('\n');
  assert.ok(final.trim().length > 0, 'the final screen stays');
  await s.frames(page, 10);
  assert.strictEqual((await s.rows(page)).join('\n'), final);
  assert.deepStrictEqual(await textMatchesCanvas(page), []);
  assert.ok(last.length > 0);
  // The farewell is English too.
  const farewell = (await s.languageMarks(page)).log.filter((p) => p.text.includes('Thanks for playing!!!'));
  assert.strictEqual(farewell.length, 1);
  assert.deepStrictEqual(farewell[0].marked, [['en', 'Thanks for playing!!!']]);
  // What the announcer said over the whole game: told in words, never as
  // the drawings' block characters; one cue for each wait at most; nothing
  // said twice (a wait's bare cue and a reply typed again aside); every
  // prompt with what it wants, and the replies as typed.
  const said = await page.evaluate(() => kavrekProbe.announcements());
  assert.ok(said.some((a) => a.includes('[Zahl, dann Enter]')), 'a prompt says what it wants');
  assert.ok(said.some((a) => /^\d+$/.test(a)), 'the replies are said');
  assert.ok(said.length >= 20, `${said.length} announcements`);
  for (const a of said) {
    assert.ok(!/[█▀▄▌▐░▒▓]/.test(a), `block characters said: ${a}`);
    assert.ok((a.match(/\[(Taste|Enter)\]/g) || []).length <= 1, `more than one key cue: ${a}`);
  }
  const cue = /^\[(Taste|Enter)\]$/;
  const long = said.filter((a) => !cue.test(a) && !/^\d+$/.test(a));
  assert.strictEqual(new Set(long).size, long.length,
    `said twice: ${long.filter((a, i) => long.indexOf(a) !== i).join(' | ')}`);
  assert.ok(said.some((a) => a.includes('[Bild: Titelschriftzug »Kavrek«]')), 'the title picture by name');
  assert.ok(said.some((a) => a.includes('[Bild: Tankstelle]')), 'the filling station by name');
  assert.ok(said.some((a) => /Tank: 0,0 von 50 Litern\. Zeit: \d+,\d/.test(a)), 'the station in words');
  assert.ok(said.some((a) => /Tank: (49,9|50,0) von 50 Litern/.test(a)), 'the full tank in words');
  await page.click('#kavrek-again');
  await page.waitForSelector('#kavrek-start:not([hidden])');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// The race's help, switched on in the page before the start, or with the
// page's switch once the race is on: the game says so beside the screen,
// the transcript too, and any key but Esc fills as much as five presses.
// Without it, the same keys fill nothing.
for (const { help, added } of [{ help: 'start', added: 2.5 }, { help: 'race', added: 2.5 }, { help: '', added: 0 }]) {
  test(`the race ${help ? `with the page's help (switched on at the ${help})` : 'without the page\'s help'}`, { timeout: 120000 }, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server);
    await page.evaluate(() => localStorage.removeItem('kavrek-assist'));
    if (help === 'start') {
      await page.click('#kavrek-assist');
      assert.strictEqual(await page.getAttribute('#kavrek-assist', 'aria-pressed'), 'true');
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'kavrek-frame',
        'after a click on a switch the keys are the game\'s again');
    }
    await s.playToTheRace(page);
    if (help === 'race') {
      assert.strictEqual(await page.getAttribute('#kavrek-assist', 'aria-pressed'), 'false');
      await page.click('#kavrek-assist');
      await page.waitForFunction(() => document.querySelector('#kavrek-assist').getAttribute('aria-pressed') === 'true',
        null, { timeout: 5000 });
    }
    // (The page is German, and says the game's side in German.)
    assert.strictEqual((await page.textContent('#kavrek-notice')).includes('Hilfe beim Tanken: jede Taste'), help !== '');
    if (!help) assert.ok((await page.textContent('#kavrek-notice')).includes('F2'), 'where the race is explained, F2 is named');
    // The litres once the keys typed ahead on the way have been counted.
    const litres = () => page.evaluate(() => Number(document.querySelectorAll('#kavrek-text > div')[12].textContent.slice(42, 46)));
    await page.waitForFunction(() => kavrekProbe.asleep && kavrekProbe.taken >= kavrekProbe.pressed, null, { polling: 20 });
    const before = await litres();
    const taken = await s.taken(page);
    // Ten presses of one key, never A then B.
    for (let i = 0; i < 10; i++) await page.keyboard.press('x');
    await page.waitForFunction((want) => Math.abs(Number(document.querySelectorAll('#kavrek-text > div')[12]
      .textContent.slice(42, 46)) - want) < 0.01, before + added, { polling: 20, timeout: 5000 });
    await s.keysTaken(page, taken, 10);
    assert.ok(Math.abs((await litres()) - (before + added)) < 0.01, `${before} + ${added}: ${await litres()}`);
    const text = await page.evaluate(() => kavrekProbe.page.transcript());
    assert.strictEqual(/refuelling help on|Hilfe beim Tanken: jede Taste/.test(text), help !== '');
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}
