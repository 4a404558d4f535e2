// SPDX-License-Identifier: GPL-2.0-or-later
// The browser game where players find it: installed and played again with
// the network gone, replaced by a new build, framed by a game host on another
// origin, and as the one file build-web/kavrek.html opened from disk.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');
const s = require('./support');

const web = s.sharedBrowser(test);
const oneFile = path.join(path.dirname(s.site), 'kavrek.html');

// A copy of the built site in a folder of its own, to change as a new build
// would.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-site-'));
  fs.cpSync(s.site, dir, { recursive: true });
  return dir;
}

// Writes the service worker of the site in `dir` anew, as the build does.
function writeServiceWorker(dir) {
  const src = path.join(s.root, 'src/platform/web');
  execFileSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${src}/service-worker.js.in`, '-DVERSION=1.0.0',
    '-P', `${src}/offline.cmake`]);
}

// The names of the page's caches, and what the page's cache holds for one file.
async function cacheState(page, file) {
  return page.evaluate(async (name) => {
    const names = await caches.keys();
    const held = [];
    for (const n of names) {
      const hit = await (await caches.open(n)).match(name);
      held.push(hit ? await hit.text() : null);
    }
    return { names, held };
  }, file);
}

async function waitUntilOffline(page) {
  // The service worker has taken the page over once its cache is complete.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
}

// From the start screen (or, with `started`, the title menu) into the story:
// keys pressed on the page, the game watched in `frame`.
async function playToFirstPrompt(page, frame = page, started = false) {
  if (!started) await page.keyboard.press('Enter');
  await s.waitFor(frame, ['-- Start --', 'Beenden']);
  await page.keyboard.press('Enter');
  await s.waitFor(frame, ['Was nun?', '(1) Ich bleibe stehen und ergebe mich!']);
}

// Waits until `check` (run in the page) comes true.
async function until(page, check, arg, timeout = 20000) {
  for (const end = Date.now() + timeout; ;) {
    if (await page.evaluate(check, arg)) return;
    if (Date.now() > end) throw new Error(`still not so after ${timeout} ms: ${check}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test('a second visit plays with the network gone', { timeout: 120000 }, async (t) => {
  for (const [label, cut] of [
    ['the server stopped', async (server) => server.close()],
    ['the browser offline', async (server, context) => context.setOffline(true)],
  ]) {
    await t.test(label, async () => {
      const server = await s.serve();
      const { page, context, errors } = await s.openPage(web.browser, server);
      try {
        await waitUntilOffline(page);
        await cut(server, context);
        await page.reload();
        await page.waitForSelector('#kavrek-start:not([hidden])');
        await playToFirstPrompt(page);
        assert.deepStrictEqual(errors, []);
      } finally {
        await context.close();
        server.close();
      }
    });
  }
});

test('a new build replaces the old one once no page of the old one is open', { timeout: 120000 }, async () => {
  const dir = siteCopy();
  const server = await s.serve(dir);
  const { page, context, errors } = await s.openPage(web.browser, server);
  try {
    await waitUntilOffline(page);
    const before = await cacheState(page, 'page.js');
    const old = fs.readFileSync(path.join(dir, 'page.js'), 'utf8');
    assert.deepStrictEqual(before.held, [old], 'one cache for the site');

    // The new build: the page changed, a sound worklet that the old page
    // could not use (here: none at all), the service worker made anew.
    const changed = old + '\nwindow.kavrekNextBuild = true;\n';
    fs.writeFileSync(path.join(dir, 'page.js'), changed);
    fs.writeFileSync(path.join(dir, 'speaker-worklet.js'), 'throw new Error("not for the build before");\n');
    writeServiceWorker(dir);
    // The next visit finds it and keeps it beside the old build; the page
    // open meanwhile still plays the old build, sound and all.
    await page.reload();
    await page.waitForSelector('#kavrek-start:not([hidden])');
    await until(page, async () => (await caches.keys()).length === 2);
    assert.strictEqual(await page.evaluate(() => window.kavrekNextBuild), undefined, 'the open page is the old build');
    const cdp = await context.newCDPSession(page);
    let worklets = 0;
    cdp.on('WebAudio.audioNodeCreated', (e) => { if (e.node.nodeType === 'AudioWorklet') worklets++; });
    await cdp.send('WebAudio.enable');
    await playToFirstPrompt(page);
    assert.strictEqual(worklets, 1, 'the old page\'s sound worklet is of its own build');
    await page.close();

    // A visit after the last page of the old build has gone: the new one,
    // alone in the cache, with the network gone.
    // (Its sound worklet is the broken one: no sound here.)
    const next = await context.newPage();
    await next.goto(server.url);
    await until(next, async (name) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] !== name;
    }, before.names[0]);
    assert.deepStrictEqual((await cacheState(next, 'page.js')).held, [changed], 'the cache holds the new build only');
    server.close();
    await next.reload();
    await next.waitForSelector('#kavrek-start:not([hidden])');
    assert.strictEqual(await next.evaluate(() => window.kavrekNextBuild), true, 'the new build plays');
    await playToFirstPrompt(next);
    assert.deepStrictEqual(errors, [], 'the old page had no trouble');
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the manifest makes the game installable with its own icons', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(s.site, 'kavrek.webmanifest'), 'utf8'));
  assert.strictEqual(manifest.name, 'Kavrek');
  assert.strictEqual(manifest.display, 'standalone');
  assert.match(manifest.description, /Textadventure/);
  assert.match(manifest.translations.en.description, /text adventure/);
  // Every icon is there, of the size it claims; one is large enough for a
  // home screen.
  for (const icon of manifest.icons) {
    const data = fs.readFileSync(path.join(s.site, icon.src));
    if (icon.type === 'image/png') {
      const [w, h] = [data.readUInt32BE(16), data.readUInt32BE(20)];
      assert.strictEqual(`${w}x${h}`, icon.sizes, icon.src);
    } else {
      assert.match(data.toString('utf8'), /<svg/, icon.src);
    }
  }
  // The sizes home screens and install dialogs ask for, and one a phone may
  // cut to its own shape: the station within the middle circle every shape
  // keeps (80 % across), black to the edges.
  for (const size of ['192x192', '512x512']) {
    assert.ok(manifest.icons.some((i) => i.sizes === size && i.type === 'image/png' && !i.purpose), size);
  }
  const maskable = manifest.icons.filter((i) => i.purpose === 'maskable');
  assert.deepStrictEqual(maskable.map((i) => i.sizes), ['512x512']);
  const zlib = require('node:zlib');
  const data = fs.readFileSync(path.join(s.site, maskable[0].src));
  // (rsvg-convert writes 8-bit RGB, or RGBA where a pixel is not opaque; no
  // interlace.)
  assert.ok(data[24] === 8 && (data[25] === 2 || data[25] === 6) && data[28] === 0, 'an 8-bit RGB(A) PNG');
  const bpp = data[25] === 6 ? 4 : 3;
  const chunks = [];
  for (let at = 8; at < data.length;) {
    const len = data.readUInt32BE(at);
    if (data.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(data.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  // Unfiltered rows: each row's pixels, filters undone (PNG filter types 0-4).
  const stride = 512 * bpp;
  const pixels = Buffer.alloc(512 * stride);
  for (let y = 0; y < 512; y++) {
    const type = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? pixels[y * stride + x - bpp] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? pixels[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      pixels[y * stride + x] = (v + [0, a, b, (a + b) >> 1, paeth][type]) & 255;
    }
  }
  let lit = 0;
  for (let y = 0; y < 512; y++) {
    for (let x = 0; x < 512; x++) {
      const o = y * stride + x * bpp;
      if (bpp === 4) assert.strictEqual(pixels[o + 3], 255, `pixel ${x},${y} is not opaque`);
      if (pixels[o] + pixels[o + 1] + pixels[o + 2] > 0) {
        lit++;
        assert.ok(Math.hypot(x + 0.5 - 256, y + 0.5 - 256) <= 0.4 * 512, `lit pixel ${x},${y} outside the safe circle`);
      }
    }
  }
  assert.ok(lit > 0.05 * 512 * 512, `the maskable icon is ${lit} pixels lit`);

  // The browser reads it as the page's manifest, without complaint, and
  // would install the game (a browser with a profile of its own: nothing is
  // installed from a private window).
  const server = await s.serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-profile-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: s.chromiumPath(), headless: true });
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await waitUntilOffline(page);
    const cdp = await context.newCDPSession(page);
    const got = await cdp.send('Page.getAppManifest');
    assert.deepStrictEqual(got.errors, []);
    assert.ok(got.url.endsWith('/kavrek.webmanifest'), got.url);
    assert.deepStrictEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('in a game host\'s frame on another origin, the first key starts the game', { timeout: 60000 }, async () => {
  const game = await s.serve();
  const host = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><title>A game host</title><h1>Kavrek</h1>
      <iframe src="${game.url}" width="800" height="560" allow="autoplay; fullscreen"></iframe>`);
  });
  await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 700 }, locale: 'de-DE' });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`http://127.0.0.1:${host.address().port}/`);
    const frame = page.frames().find((f) => f.url() === game.url);
    assert.ok(frame, 'the game is framed');
    assert.notStrictEqual(new URL(frame.url()).origin, new URL(page.url()).origin);
    await frame.waitForSelector('#kavrek-start:not([hidden])');
    // No click: the key goes wherever the focus is.
    await page.keyboard.press('Enter');
    await playToFirstPrompt(page, frame, true);
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    host.close();
    game.close();
  }
});

test('kavrek.html alone on disk plays with sound', { timeout: 60000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-disk-'));
  fs.copyFileSync(oneFile, path.join(dir, 'kavrek.html'));
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 700 }, locale: 'de-DE' });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    // Nothing may come from anywhere but the file itself.
    const fetched = [];
    page.on('request', (r) => { if (!/^(data|blob):/.test(r.url())) fetched.push(r.url()); });
    const cdp = await context.newCDPSession(page);
    const audio = { worklets: 0, states: [] };
    cdp.on('WebAudio.audioNodeCreated', (e) => { if (e.node.nodeType === 'AudioWorklet') audio.worklets++; });
    cdp.on('WebAudio.contextChanged', (e) => audio.states.push(e.context.contextState));
    await cdp.send('WebAudio.enable');

    const url = 'file://' + path.join(dir, 'kavrek.html');
    await page.goto(url);
    await page.waitForSelector('#kavrek-start:not([hidden])');
    await playToFirstPrompt(page);
    assert.strictEqual(audio.worklets, 1, 'the speaker\'s worklet is running');
    assert.ok(audio.states.includes('running'), `the audio ran: ${audio.states}`);
    assert.strictEqual(await page.textContent('#kavrek-notice'), '', 'no notice (such as no sound)');
    assert.deepStrictEqual(fetched, [url]);
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A browser that cannot unpack the game carried in the file (no
// DecompressionStream: older Safari and Firefox) says so, naming what it
// lacks, instead of waiting for ever.
test('kavrek.html in a browser without DecompressionStream says what is missing', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-disk-'));
  fs.copyFileSync(oneFile, path.join(dir, 'kavrek.html'));
  // A German browser: the page, and so its message, is German.
  const context = await web.browser.newContext({ locale: 'de-DE' });
  try {
    await context.addInitScript(() => { delete window.DecompressionStream; });
    const page = await context.newPage();
    await page.goto('file://' + path.join(dir, 'kavrek.html'));
    await page.waitForFunction(() => /DecompressionStream/.test(document.getElementById('kavrek-notice').textContent),
      null, { timeout: 10000 });
    const said = await page.textContent('#kavrek-notice');
    assert.match(said, /entpacken/, said);
    assert.strictEqual(await page.isHidden('#kavrek-start'), true, 'nothing to start');
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The one-file builder takes whatever the page is made of: a small site of
// every kind of reference (a style sheet, a deferred classic script, a module
// script importing another, a binary file fetched, audio worklets from a file
// and from a blob: URL), with text that could end a script early, made one
// file and opened from disk.
test('any page made one file plays from disk', { timeout: 60000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-one-'));
  const binary = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7) % 256));
  const files = {
    'index.html': `<!DOCTYPE html><html><head><meta charset="utf-8">
      <link rel="stylesheet" href="look/style.css"><script defer src="late.js"></script></head>
      <body><p id="x">Tankstelle</p><script type="module" src="main.js"></script></body></html>`,
    'look/style.css': '#x { color: rgb(1, 2, 3); }',
    'late.js': 'window.late = document.getElementById("x") !== null && "$& $` $1" + \'$\\\'\';',
    'lib.js': 'export const tag = "</script><!-- ü" + /<!--/u.source; export const where = import.meta.url;',
    'main.js': `import { tag, where } from './lib.js';
      const bytes = [...new Uint8Array(await (await fetch('data.bin')).arrayBuffer())];
      const ctx = new AudioContext();
      await ctx.audioWorklet.addModule('sound/w.js');
      new AudioWorkletNode(ctx, 'w');
      const own = 'registerProcessor("v", class extends AudioWorkletProcessor { process() { return true; } });';
      await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([own], { type: 'text/javascript' })));
      new AudioWorkletNode(ctx, 'v');
      window.result = { tag, where, bytes, color: getComputedStyle(document.getElementById('x')).color };`,
    'data.bin': binary,
    'sound/w.js': 'registerProcessor("w", class extends AudioWorkletProcessor { process() { return true; } });',
  };
  const site = path.join(dir, 'site');
  for (const [name, content] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
    fs.writeFileSync(path.join(site, name), content);
  }
  const out = path.join(dir, 'alone', 'game.html');
  execFileSync('node', [path.join(s.root, 'src/platform/web/one-file.js'), site, out]);
  const context = await web.browser.newContext();
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const fetched = [];
    page.on('request', (r) => { if (!/^(data|blob):/.test(r.url())) fetched.push(r.url()); });
    const url = 'file://' + out;
    await page.goto(url);
    await page.waitForFunction(() => window.result, null, { timeout: 10000 });
    const result = await page.evaluate(() => ({ ...window.result, late: window.late }));
    assert.deepStrictEqual(result, {
      tag: '</script><!-- ü<!--', where: result.where, bytes: [...binary], color: 'rgb(1, 2, 3)', late: "$& $` $1$'",
    });
    assert.match(result.where, /^blob:/);
    assert.deepStrictEqual(fetched, [url]);
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
