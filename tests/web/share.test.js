// SPDX-License-Identifier: GPL-2.0-or-later
// A game shared as a link: the recording deflated into the link's fragment.
// A link of the golden won race (made here with node's zlib, as any other
// program could make one) replays in the page, at the first click, to the
// transcript and the summary the native kavrek gives for the same file; the
// page's own link of what it replays holds that file byte for byte, and a
// won race fits in a few thousand characters; a live game's link holds its
// recording so far; a link cut short or holding no recording is refused
// with a message and no game starts; a browser without the compression
// streams says so instead of failing.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const web = s.sharedBrowser(test);
// An English browser: the page's messages in English (the game is the
// recording's).
const EN = { locale: 'en-US' };
const won = path.join(s.root, 'tests/platform/record/golden/win.rec');
const wonBytes = fs.readFileSync(won);
const native = (...args) => execFileSync(path.join(s.nativeBuildDir, 'kavrek'), args,
  { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 20000 });

const notice = (page) => page.textContent('#kavrek-notice');
const saysNotice = (page, pattern, timeout = 10000) => page.waitForFunction(
  (p) => new RegExp(p).test(document.getElementById('kavrek-notice').textContent), pattern.source,
  { polling: 50, timeout });
const linkOf = (bytes) => web.server.url.split('#')[0] + '#rec=' + zlib.deflateRawSync(bytes).toString('base64url');
const inLink = (link) => zlib.inflateRawSync(Buffer.from(link.slice(link.indexOf('#rec=') + 5), 'base64url'));
const started = (page) => page.evaluate(() => kavrekProbe.page.started);

test('a link of the won race replays in the page as kavrek --plain --replay does, with its summary', { timeout: 240000 }, async () => {
  const link = linkOf(wonBytes);
  assert.ok(link.length - web.server.url.length < 4000, `a won race in ${link.length} characters`);
  const { page, context, errors } = await s.openPage(web.browser, web.server, EN, { url: link });
  await saysNotice(page, /shared as a link: click or press a key/);
  assert.strictEqual(await started(page), false, 'it waits for the player');
  await page.click('#kavrek-start');
  await page.waitForFunction(() => kavrekProbe.page.started, null, { timeout: 5000 });
  assert.strictEqual(new URL(page.url()).hash, '', 'played once: a reload starts a game');
  assert.strictEqual(await page.isDisabled('#kavrek-recording'), true, 'a replay records nothing');
  await page.waitForFunction(() => kavrekProbe.page.ended, null, { polling: 100, timeout: 200000 });
  assert.strictEqual(await page.evaluate(() => kavrekProbe.page.transcript()), native('--plain', '--replay', won));
  assert.match(await notice(page), /replay is over/);
  assert.strictEqual(await page.isHidden('#kavrek-summary'), false);
  assert.strictEqual(await page.textContent('#kavrek-summary') + '\n', native('--replay', won, '--summary'));
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the page links what it replays: the same file, in a few thousand characters', { timeout: 60000 }, async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server,
    { ...EN, permissions: ['clipboard-read', 'clipboard-write'] });
  await page.setInputFiles('#kavrek-replay', won);
  await page.waitForFunction(() => kavrekProbe.page.started, null, { timeout: 5000 });
  await page.click('#kavrek-share');
  await saysNotice(page, /link is copied: it holds the whole recording \(\d+ characters\)/);
  const link = await page.inputValue('#kavrek-share-link');
  assert.ok(link.startsWith(web.server.url.split('#')[0] + '#rec='), link);
  assert.ok(link.length < web.server.url.length + 4000, `${link.length} characters`);
  assert.deepStrictEqual(inLink(link), wonBytes);
  assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()), link, 'on the clipboard');
  // Back to the game from the link's field (the page's controls keep their keys).
  await page.focus('#kavrek-frame');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => kavrekProbe.page.ended, null, { timeout: 5000 });
  assert.strictEqual(await page.isHidden('#kavrek-summary'), true, 'no summary of a replay Esc ended');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a live game\'s link holds its recording so far', { timeout: 60000 }, async () => {
  // (A German browser: the game in German, the page's messages too.)
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  assert.strictEqual(await page.isDisabled('#kavrek-share'), true, 'nothing to share before the start');
  await s.toTheStory(page);
  await page.click('#kavrek-share');
  await saysNotice(page, /enthält die ganze Aufzeichnung/);
  const held = inLink(await page.inputValue('#kavrek-share-link')).toString('utf8');
  assert.match(held, /^kavrek recording \d+\nversion .+\nstart \d+\n/);
  assert.match(held, /\{Enter\}/, 'the Enter that started the story');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

const badLinks = [
  { name: 'a link cut short', fragment: '#rec=' + zlib.deflateRawSync(wonBytes).toString('base64url').slice(0, 100),
    says: /link cannot be replayed: the link is cut short or changed|link cannot be replayed: .*line/ },
  { name: 'a link that is no base64url', fragment: '#rec=%%%', says: /link cannot be replayed: the link is cut short or changed/ },
  { name: 'a link holding no recording', fragment: '#rec=' + zlib.deflateRawSync(Buffer.from('Hallo\n')).toString('base64url'),
    says: /link cannot be replayed: .*no recording of kavrek/ },
  { name: 'a link holding more than any recording',
    fragment: '#rec=' + zlib.deflateRawSync(Buffer.alloc(17 * 1024 * 1024, 'a')).toString('base64url'),
    says: /link cannot be replayed: the link is cut short or changed/ },
];
for (const bad of badLinks) {
  test(`refused: ${bad.name}`, { timeout: 30000 }, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server, EN,
      { url: web.server.url.split('#')[0] + bad.fragment });
    await saysNotice(page, bad.says);
    await page.click('#kavrek-start');
    await page.waitForFunction(() => kavrekProbe.page.started, null, { timeout: 5000 });
    assert.strictEqual(await page.isDisabled('#kavrek-recording'), false, 'a game of its own, recorded');
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}

test('a browser without the compression streams says so', { timeout: 30000 }, async () => {
  const context = await web.browser.newContext(EN);
  await context.addInitScript(() => { delete window.CompressionStream; delete window.DecompressionStream; });
  await context.addInitScript({ path: s.probeScript });
  const page = await context.newPage();
  await page.goto(linkOf(wonBytes));
  await saysNotice(page, /cannot open the game in this link \(it has no DecompressionStream\)/);
  await page.click('#kavrek-start');
  await page.waitForFunction(() => kavrekProbe.page.started, null, { timeout: 5000 });
  await page.click('#kavrek-share');
  await saysNotice(page, /cannot make a link to the game \(it has no CompressionStream\): save the recording instead/);
  await context.close();
});
