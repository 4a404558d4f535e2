// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings in the page: a game played in the page (with the race's help
// on, which a replay must have too), its recording downloaded, played again
// by the native kavrek --plain --replay and in the page, each giving the
// page's transcript byte for byte (the page's replay with keys pressed
// meanwhile, which it ignores); Esc ends a replay; a recording that runs
// out before the game ends it with a message; files that are no
// recording this game can play are refused with a message, and no game
// starts.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const web = s.sharedBrowser(test);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-web-rec-'));
test.after(() => { if (!process.env.KAVREK_KEEP) fs.rmSync(work, { recursive: true, force: true }); });

const notice = (page) => page.textContent('#kavrek-notice');
const transcript = (page) => page.evaluate(() => kavrekProbe.page.transcript());
const ended = (page, timeout) => page.waitForFunction(() => kavrekProbe.page.ended, null, { polling: 50, timeout });

async function download(page, button, file) {
  const [d] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  await d.saveAs(file);
  return { name: d.suggestedFilename(), text: fs.readFileSync(file, 'utf8') };
}

// Opens a fresh page and hands it a recording through the file picker, or
// drops it on the page (`file`: { name, buffer }). The page is an English
// browser's: its messages are English, the game the recording's.
async function replayIn(recording) {
  const opened = await s.openPage(web.browser, web.server, { locale: 'en-US' });
  await opened.page.setInputFiles('#kavrek-replay', recording);
  return opened;
}
async function dropIn(file) {
  const opened = await s.openPage(web.browser, web.server, { locale: 'en-US' });
  const bytes = [...file.buffer];
  const handle = await opened.page.evaluateHandle(({ name, bytes }) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], name, { type: 'text/plain' }));
    return dt;
  }, { name: file.name, bytes });
  await opened.page.dispatchEvent('#kavrek-frame', 'dragover', { dataTransfer: handle });
  await opened.page.dispatchEvent('#kavrek-frame', 'drop', { dataTransfer: handle });
  return opened;
}

let played = null;  // the game played in the page: { recording, text }

test('a game played in the page replays natively and in the page to its transcript', { timeout: 180000 }, async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server, { acceptDownloads: true });
  assert.strictEqual(await page.isDisabled('#kavrek-recording'), true, 'nothing to download before the start');
  await page.evaluate(() => localStorage.setItem('kavrek-assist', '1'));
  await page.reload();
  await page.waitForSelector('#kavrek-start:not([hidden])');
  await s.playToTheRace(page);
  // Keys the race's help counts five times over; then giving up ends the game.
  const before = await s.taken(page);
  for (let i = 0; i < 4; i++) await page.keyboard.press('x');
  await s.keysTaken(page, before, 4);
  await page.keyboard.press('Escape');
  await ended(page, 10000);
  const rec = await download(page, '#kavrek-recording', path.join(work, 'page.rec'));
  const txt = await download(page, '#kavrek-transcript', path.join(work, 'page.txt'));
  assert.strictEqual(rec.name, 'kavrek.rec');
  assert.match(rec.text, /^kavrek recording 2\nversion .+\nstart \d+\nassist\n/);
  assert.match(rec.text, /\nend \d+ \d+ \d+ [0-9a-f]{8}\n$/);
  assert.match(txt.text, /Tank: [1-9]/, 'the help filled the tank');
  await context.close();
  played = { recording: path.join(work, 'page.rec'), text: txt.text };

  const native = execFileSync(path.join(s.nativeBuildDir, 'kavrek'), ['--plain', '--replay', played.recording],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 20000 });
  // (The program's own notices, [kavrek: ...], are in each program's
  // language of messages: the page's, the locale's natively.)
  const game = (text) => text.split('\n').filter((l) => !l.startsWith('[kavrek:')).join('\n');
  assert.strictEqual(game(native), game(played.text), 'the native replay of the page\'s recording');

  const again = await replayIn(played.recording);
  await s.waitFor(again.page, ['-- Start --']);
  // Keys pressed while it plays are not the game's.
  for (const key of ['Enter', '2', 'x', 'Enter']) await again.page.keyboard.press(key);
  await ended(again.page, 120000);
  assert.strictEqual(game(await transcript(again.page)), game(played.text), 'the page\'s replay');
  assert.match(await notice(again.page), /replay is over/);
  assert.strictEqual(await again.page.isDisabled('#kavrek-recording'), true, 'a replay records nothing');
  assert.deepStrictEqual([...errors, ...again.errors], []);
  await again.context.close();
});

// The won race of the native golden tests: over two minutes at its pace.
const won = path.join(s.root, 'tests/platform/record/golden/win.rec');

test('Esc ends a replay in the page', { timeout: 60000 }, async () => {
  const { page, context, errors } = await replayIn(won);
  await page.waitForFunction(() => kavrekProbe.page.started, null, { timeout: 5000 });
  await s.waitFor(page, ['-- Start --']);
  await page.keyboard.press('Escape');
  await ended(page, 5000);
  assert.ok(!(await transcript(page)).includes('Zeit:'), 'ended long before the race');
  assert.match(await notice(page), /Esc/);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a recording that runs out before the game ends the replay with a message', { timeout: 30000 }, async () => {
  const { page, context, errors } = await replayIn({ name: 'short.rec', mimeType: 'text/plain',
    buffer: Buffer.from('kavrek recording 1\nversion 1.0.0\nstart 1000\n2 {Enter}\n') });
  await ended(page, 10000);
  const text = await transcript(page);
  assert.ok(text.includes('Was nun?'), text);
  assert.match(await notice(page), /does not fit the game: the game waits for a key at tick \d+, and the recording has none left/);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Each is refused before any game starts, with the reason in the notice.
const header = 'kavrek recording 1\nversion 1.0.0\nstart 1000\n';
const badFiles = [
  { name: 'a text that is no recording', bytes: 'Hallo\n', says: /no recording of kavrek/ },
  { name: 'an empty file', bytes: '', says: /empty/ },
  { name: 'a recording of another version', bytes: header.replace('1.0.0', '7.3.0') + 'end 5\n', says: /7\.3/ },
  { name: 'a broken line', bytes: header + '12 {Nonsense}\nend 20\n', says: /line 4/ },
  { name: 'ticks going back', bytes: header + '12 a\n5 b\nend 20\n', says: /line 5/ },
  { name: 'a file too large', bytes: Buffer.alloc(16 * 1024 * 1024 + 1, 'a'), says: /larger than any recording/ },
  { name: 'a text that is no recording, dropped on the page', bytes: 'Hallo\n', says: /no recording of kavrek/, drop: true },
];
for (const bad of badFiles) {
  test(`refused: ${bad.name}`, async () => {
    const file = { name: 'bad.rec', mimeType: 'text/plain', buffer: Buffer.from(bad.bytes) };
    const { page, context, errors } = await (bad.drop ? dropIn(file) : replayIn(file));
    await page.waitForFunction(() => document.getElementById('kavrek-notice').textContent !== '', null, { timeout: 5000 });
    const said = await notice(page);
    assert.match(said, /bad\.rec/);
    assert.match(said, bad.says);
    assert.strictEqual(await page.evaluate(() => kavrekProbe.page.started), false, 'no game started');
    assert.strictEqual(await page.isHidden('#kavrek-start'), false, 'the page can still start a game');
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}
