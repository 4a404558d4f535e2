// SPDX-License-Identifier: GPL-2.0-or-later
// The game's language in the page: the switch on the start screen, offered
// in the browser's language where that is not German, kept between visits,
// with the page's own words following it; a game won in English, its
// recording naming its language, and that recording replayed in English,
// natively and in a page whose switch says German.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const web = s.sharedBrowser(test);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-web-lang-'));
test.after(() => { if (!process.env.KAVREK_KEEP) fs.rmSync(work, { recursive: true, force: true }); });

// The switch as the page shows it, and a few of the page's own words.
async function shown(page) {
  return page.evaluate(() => ({
    de: document.getElementById('kavrek-lang-de').getAttribute('aria-pressed'),
    en: document.getElementById('kavrek-lang-en').getAttribute('aria-pressed'),
    lang: document.documentElement.lang,
    mute: document.getElementById('kavrek-mute').textContent,
    start: document.getElementById('kavrek-start').textContent,
    bar: document.getElementById('kavrek-bar').getAttribute('aria-label'),
    help: document.getElementById('kavrek-help').textContent,
  }));
}
const ENGLISH = { de: 'false', en: 'true', lang: 'en', mute: 'Mute', start: 'Click or press a key to start',
  bar: 'The page\'s buttons' };
const GERMAN = { de: 'true', en: 'false', lang: 'de', mute: 'Stumm',
  start: 'Klicken oder eine Taste drücken, um zu starten', bar: 'Knöpfe der Seite' };
function expectShown(got, want, what) {
  const { help, ...rest } = got;
  assert.deepStrictEqual(rest, want, what);
  // The page's help says how to choose the language, in either language.
  assert.match(help, /Deutsch.*English/s, what);
}

test('the switch: offered in the browser\'s language, kept, the page\'s words with it', { timeout: 60000 }, async () => {
  // A browser in English: English offered. Chosen German is kept, and the
  // game starts in it.
  {
    const { page, context, errors } = await s.openPage(web.browser, web.server, { locale: 'en-US' });
    expectShown(await shown(page), ENGLISH, 'offered to an English browser');
    await page.click('#kavrek-lang-de');
    expectShown(await shown(page), GERMAN, 'German chosen');
    await page.reload();
    await page.waitForSelector('#kavrek-start:not([hidden])');
    expectShown(await shown(page), GERMAN, 'German kept');
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['-- Menü --', 'Beenden']);
    assert.deepStrictEqual(errors, []);
    await context.close();
  }
  // A link naming the language (as a game host may link the page): offered,
  // but the player's own choice wins once made.
  {
    const { page, context, errors } = await s.openPage(web.browser, web.server, {}, { url: web.server.url + '?lang=en' });
    expectShown(await shown(page), ENGLISH, 'offered by the link');
    await page.click('#kavrek-lang-de');
    await page.reload();
    await page.waitForSelector('#kavrek-start:not([hidden])');
    expectShown(await shown(page), GERMAN, 'the choice wins over the link');
    assert.deepStrictEqual(errors, []);
    await context.close();
  }
  // A browser in French: English offered (the page has no French).
  {
    const { page, context, errors } = await s.openPage(web.browser, web.server, { locale: 'fr-FR' });
    expectShown(await shown(page), ENGLISH, 'offered to a French browser');
    assert.deepStrictEqual(errors, []);
    await context.close();
  }
  // A browser in German: German offered; English chosen is kept, and the
  // game, its words and the page's messages are English.
  {
    const { page, context, errors } = await s.openPage(web.browser, web.server);
    expectShown(await shown(page), GERMAN, 'offered to a German browser');
    await page.click('#kavrek-lang-en');
    expectShown(await shown(page), ENGLISH, 'English chosen');
    await page.reload();
    await page.waitForSelector('#kavrek-start:not([hidden])');
    expectShown(await shown(page), ENGLISH, 'English kept');
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['-- Menu --', 'Quit']);
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['What now?', '(3) I dash into the side street']);
    assert.strictEqual(await page.evaluate(() => document.getElementById('kavrek-text').lang), 'en');
    assert.ok((await page.evaluate(() => kavrekProbe.announcements())).some((a) =>
      a.includes('[Picture: title lettering "Kavrek"]')), 'the title picture in English words');
    // Switched during a game: the game goes on in English, the page's own
    // words at once in German, saying the game's follow from the next game.
    await page.click('#kavrek-lang-de');
    await page.waitForFunction(() => document.getElementById('kavrek-notice').textContent !== '');
    assert.strictEqual(await page.textContent('#kavrek-notice'), 'Die Sprache gilt ab dem nächsten Spiel.');
    expectShown(await shown(page), GERMAN, 'the page\'s words follow at once');
    await s.waitFor(page, ['What now?']);
    assert.deepStrictEqual(errors, []);
    await context.close();
  }
});

async function twoWaits(page) {
  const before = (await s.rows(page)).join('\n');
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  await page.waitForFunction((b) => [...document.querySelectorAll('#kavrek-text > div')]
    .map((x) => x.textContent).join('\n') !== b, before, { polling: 20 });
}

async function download(page, button, file) {
  const [d] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  await d.saveAs(file);
  return fs.readFileSync(file, 'utf8');
}

test('a game won in English, and its recording replayed in English', { timeout: 300000 }, async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server, { acceptDownloads: true });
  await page.click('#kavrek-lang-en');
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Menu --']);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['What now?']);
  for (const [answer, next] of [['3', '(3) I give myself up.'], ['1', '(2) Brake'],
    ['2', 'You brake, and now what?'], ['2', 'Seven police cars are parked here.'], ['1', '4 hints:']]) {
    await s.reply(page, answer, [next]);
  }
  await page.keyboard.press('Space');
  await s.waitFor(page, ['Well, which police car will it be?']);
  await s.reply(page, '3', ['Well guessed and logically thought through, nicely done!!!']);
  await page.keyboard.press('Space');
  await s.waitFor(page, ['Keep straight on (1)  or take the exit on the right (2)?']);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'Keep straight on (1)');
  for (let screen = 1; screen <= 5; screen++) await twoWaits(page);
  await s.waitFor(page, ['A big bear is standing in front of you.']);
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await s.waitUntilGone(page, 'A big bear is standing');
  await twoWaits(page);
  await twoWaits(page);
  await s.waitFor(page, ['Press the keys A and B in turn']);
  for (let i = 0; i < 3; i++) await page.keyboard.press('Space');
  await page.waitForFunction(() => {
    const r = [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent);
    return r[12].slice(42, 46) === ' 0.0' && r[4].slice(69, 74) === 'Time:';
  }, null, { polling: 20 });
  for (let i = 0; i < 999; i++) await page.keyboard.press(i % 2 === 0 ? 'a' : 'b');
  await s.waitFor(page, ['Quickly you pay for the petrol', 'Return...'], 60000);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Bye, and see you next time! Your Kavrek team']);
  for (let i = 0; i < 12 && !(await page.evaluate(() => kavrekProbe.page.ended)); i++) {
    await page.waitForTimeout(400);
    await page.keyboard.press('Space');
  }
  await page.waitForSelector('#kavrek-end:not([hidden])', { timeout: 10000 });
  assert.strictEqual(await page.textContent('#kavrek-end-text'), 'The game is over.');
  assert.strictEqual(await page.textContent('#kavrek-again'), 'Play again');
  const said = await page.evaluate(() => kavrekProbe.announcements());
  assert.ok(said.some((a) => a.includes('[Picture: petrol station]')), 'the station by its English name');
  assert.ok(said.some((a) => /Tank: 0\.0 of 50 litres\. Time: \d+\.\d/.test(a)), 'the race in English words');
  assert.ok(said.some((a) => a.includes('[Key]')), 'the cue in English');
  assert.ok(!said.some((a) => /\[(Bild|Taste)|Liter|Zeit/.test(a)), 'no German word of plain text');
  assert.ok(said.some((a) => a.includes('Thanks for playing!!!')));

  const recording = path.join(work, 'english.rec');
  const rec = await download(page, '#kavrek-recording', recording);
  assert.match(rec, /^kavrek recording \d+\nversion .+\nstart \d+\nlanguage en\n/);
  const text = await page.evaluate(() => kavrekProbe.page.transcript());
  assert.match(text, /Thanks for playing!!!/);
  await context.close();

  // Natively: the same English game.
  const native = execFileSync(path.join(s.nativeBuildDir, 'kavrek'), ['--plain', '--replay', recording],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 20000 });
  // (The program's own notices, [kavrek: ...], are in each program's
  // language of messages; the game is the recording's.)
  const game = (t) => t.split('\n').filter((l) => !l.startsWith('[kavrek:')).join('\n');
  assert.strictEqual(game(native), game(text), 'the native replay of the English recording');

  // In a page whose switch says German: the recording's English game.
  const again = await s.openPage(web.browser, web.server);
  expectShown(await shown(again.page), GERMAN, 'the page stays German');
  await again.page.setInputFiles('#kavrek-replay', recording);
  await s.waitFor(again.page, ['-- Menu --']);
  await again.page.waitForFunction(() => kavrekProbe.page.ended, null, { polling: 50, timeout: 200000 });
  assert.strictEqual(game(await again.page.evaluate(() => kavrekProbe.page.transcript())), game(text),
    'the page\'s replay');
  assert.strictEqual(await again.page.evaluate(() => document.getElementById('kavrek-text').lang), 'en');
  assert.deepStrictEqual([...errors, ...again.errors], []);
  await again.context.close();
});
