// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the built page served on a free local port,
// Debian's Chromium started headless, a page opened and started, and small
// waits on what the game shows.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.KAVREK_SITE || path.join(root, 'build-web/site');
const nativeBuild = process.env.KAVREK_BUILD || path.join(root, 'build');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// The page with the probe in its head, before the page's own scripts (for
// engines whose driver cannot add a script to every page itself).
function withProbe(html) {
  const probe = fs.readFileSync(probeScript, 'utf8');
  return html.replace('<head>', () => `<head>\n<script>${probe}</script>`);
}

// Serves the site folder (or `dir`) as any static server would; resolves to
// its URL. `close` stops it at once, open connections and all (as a server
// that goes away does). `probe`: the HTML pages carry the probe.
function serve(dir = site, { probe = false } = {}) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    if (probe && file.endsWith('.html')) res.end(withProbe(fs.readFileSync(file, 'utf8')));
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => { server.close(); server.closeAllConnections(); },
      });
    });
  });
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// `extraArgs`: more switches for Chromium (a benchmark marks its browser to
// find its processes).
async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', ...extraArgs],
  });
}

// What the tests see of the page (window.kavrekProbe), loaded before the
// page's own script.
const probeScript = path.join(__dirname, 'probe.js');

// Opens the page, fails the test on any script error, and waits until the
// game can be started. `probe: false` leaves the page as players get it.
async function openPage(browser, server, contextOptions = {}, { probe = true, url = server.url } = {}) {
  // A German browser unless a test says otherwise: the page offers the
  // game in the browser's language.
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 }, locale: 'de-DE', ...contextOptions });
  if (probe) await context.addInitScript({ path: probeScript });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
  await page.goto(url);
  await page.waitForSelector('#kavrek-start:not([hidden])');
  return { page, context, errors };
}

// The 25 rows of #kavrek-text, as the page keeps them.
async function rows(page) {
  return page.evaluate(() => [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent));
}

// Waits until every text is on the screen (as #kavrek-text shows it).
async function waitFor(page, texts, timeout = 20000) {
  await page.waitForFunction((want) => {
    const all = [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent).join('\n');
    return want.every((t) => all.includes(t));
  }, texts, { timeout, polling: 20 });
}

async function waitUntilGone(page, text, timeout = 20000) {
  await page.waitForFunction((t) => {
    const all = [...document.querySelectorAll('#kavrek-text > div')].map((d) => d.textContent).join('\n');
    return !all.includes(t);
  }, text, { timeout, polling: 20 });
}

// Waits until the game has taken `keys` keys more than `taken` (the probe's
// count) and is back in one of its waits: what those keys did is done.
async function keysTaken(page, taken, keys = 1, timeout = 20000) {
  await page.waitForFunction(([t, k]) => kavrekProbe.taken >= t + k && kavrekProbe.asleep, [taken, keys],
    { timeout, polling: 20 });
}
const taken = (page) => page.evaluate(() => kavrekProbe.taken);

// Presses `key` and waits until the game has taken it and waits again.
async function pressTaken(page, key) {
  const before = await taken(page);
  await page.keyboard.press(key);
  await keysTaken(page, before);
}

// Waits until the game waits for the player (not in a pause of its own) and
// has drawn what it shows, with the browser's next frame painted.
async function settled(page, timeout = 20000) {
  await page.waitForFunction(() => {
    const a = kavrekProbe.page && kavrekProbe.page.activity;
    return a && a.awaiting !== 'nothing' && kavrekProbe.asleep && kavrekProbe.draws > 0;
  }, null, { timeout, polling: 20 });
  await frames(page);
}

// Waits for `n` frames of the browser to be painted.
async function frames(page, n = 2) {
  await page.evaluate((count) => new Promise((resolve) => {
    const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : resolve());
    next(count);
  }), n);
}

// Waits until the game has had its chance to change the screen: it woke
// `wakes` times more than it had at `sleeps` and went back to its wait, or it
// waits for a key with no time set (nothing but a key can change it then).
async function woken(page, sleeps, wakes = 2, timeout = 20000) {
  await page.waitForFunction(([n, w]) => kavrekProbe.asleep &&
    (kavrekProbe.sleeps >= n + w || kavrekProbe.sleepMs >= 1e9), [sleeps, wakes], { timeout, polling: 10 });
}

// Types a reply and Enter, then waits for the screen it leads to.
async function reply(page, answer, next) {
  await page.keyboard.type(answer);
  await page.keyboard.press('Enter');
  await waitFor(page, next);
}

// From the page's start (a key starts the game) through the title menu's
// Start to the story's first question.
async function toTheStory(page) {
  await page.keyboard.press('Enter');
  await waitFor(page, ['-- Start --']);
  await page.keyboard.press('Enter');
  await waitFor(page, ['Was nun?']);
}

// Plays from the page's start to the filling station's race, as the winning
// game goes.
async function playToTheRace(page) {
  const screenChange = (before) => page.waitForFunction((b) => [...document.querySelectorAll('#kavrek-text > div')]
    .map((x) => x.textContent).join('\n') !== b, before, { polling: 20 });
  const twoWaits = async () => {
    const before = (await rows(page)).join('\n');
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await screenChange(before);
  };
  await toTheStory(page);
  for (const [answer, next] of [['3', '(3) Ich ergebe mich.'], ['1', '(2) Bremsen'], ['2', 'Du bremst und was nun?'],
    ['2', 'Sieben Dienst-Wagen stehen hier.'], ['2', '7. Dienstwagen 7'], ['3', 'Richtig geratten']]) {
    await reply(page, answer, [next]);
  }
  await page.keyboard.press('Space');
  await waitFor(page, ['Willst du geradeaus weiterfahren (1)']);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await waitUntilGone(page, 'Willst du');
  for (let i = 0; i < 5; i++) await twoWaits();
  await waitFor(page, ['Ein großer Bär steht vor euch.']);
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await waitUntilGone(page, 'Bär steht vor euch');
  await twoWaits();
  await twoWaits();
  await waitFor(page, ['A und B']);
  for (let i = 0; i < 3; i++) await page.keyboard.press('Space');
  await waitFor(page, ['Zeit:']);
}

// Where the page marks text as being in a language of its own: for each
// announcement in the log and each screen row, its text, the marked parts
// ([language, text]) and the rest (which the page's own language covers).
async function languageMarks(page) {
  return page.evaluate(() => {
    const of = (el) => ({
      text: el.textContent,
      marked: [...el.querySelectorAll('[lang]')].map((m) => [m.lang, m.textContent]),
      rest: [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join(''),
    });
    return {
      lang: document.documentElement.lang,
      log: [...document.querySelectorAll('#kavrek-news > p')].map(of),
      rows: [...document.querySelectorAll('#kavrek-text > div')].map(of),
    };
  });
}

// A program of the native default build (the reference the page is
// compared with).
function nativeTool(name) {
  const file = path.join(nativeBuild, 'tests/platform/web', name);
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: build the default preset first`);
  return file;
}

// One page server and one browser for all the tests of a file: started
// before its first test, closed after its last.
function sharedBrowser(test) {
  const web = {};
  test.before(async () => {
    web.server = await serve();
    web.browser = await launch();
  });
  test.after(async () => {
    await web.browser.close();
    web.server.close();
  });
  return web;
}

module.exports = { keysTaken, taken, pressTaken, settled, frames, woken, withProbe, nativeBuildDir: nativeBuild, probeScript, toTheStory, playToTheRace, languageMarks, serve, launch, chromiumPath, sharedBrowser, openPage, rows, waitFor, waitUntilGone, reply, nativeTool, site, root };
