// SPDX-License-Identifier: GPL-2.0-or-later
// The three browser engines players have, each driven the way it can be from
// here, behind one small interface the cross-engine tests use:
//  - Chromium (Debian's chromium) through playwright-core;
//  - Firefox (Debian's firefox-esr) through puppeteer-core over WebDriver BiDi;
//  - WebKit (Debian's WebKitGTK: webkit2gtk-driver and its MiniBrowser) over
//    classic WebDriver, spoken with fetch, in an X server of its own (Xvfb).
// A tab offers: evaluate(fn, arg), waitFor(fn, arg, timeout), press(key),
// down(key), up(key), type(text), goto(url), reload(), screenshot() (the
// viewport as PNG bytes), setSize(w, h) and close(). Keys are named as in the DOM's KeyboardEvent.key ('Enter', ' ',
// 'Shift', 'ä'). The probe (probe.js) comes with the page the test server
// serves, so that every engine has it the same way.
'use strict';

// The page in German whatever the engine's own language: a browser that is
// not German is offered English, and these tests read the German game.
function inGerman(url) {
  const u = new URL(url);
  if (!u.searchParams.has('lang')) u.searchParams.set('lang', 'de');
  return u.href;
}

const fs = require('node:fs');
const net = require('node:net');
const { spawn, execFileSync } = require('node:child_process');

const has = (cmd) => {
  try {
    execFileSync('sh', ['-c', `command -v ${cmd}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const source = (fn) => (typeof fn === 'function' ? fn.toString() : `() => (${fn})`);

// Polls `check` in the page until it is truthy; its value.
async function poll(evaluate, fn, arg, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await evaluate(fn, arg);
    if (v) return v;
    if (Date.now() > end) throw new Error(`still not so after ${timeout} ms: ${source(fn)}`);
    await sleep(20);
  }
}

// An X server of its own on a free display, for a browser with a window.
async function startXvfb(width = 1600, height = 1200) {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    x.once('exit', (c) => reject(new Error(`Xvfb ended (${c})`)));
    x.stdio[3].once('data', (d) => resolve(':' + String(d).trim()));
  });
  return { display, stop: () => x.kill() };
}

function freePort() {
  return new Promise((resolve) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// --- Chromium ------------------------------------------------------------------
const chromiumEngine = {
  name: 'chromium',
  available: () => has('chromium'),
  async launch({ headed = false } = {}) {
    const { chromium } = require('playwright-core');
    let x = null;
    const env = { ...process.env };
    if (headed) {
      x = await startXvfb();
      env.DISPLAY = x.display;
    }
    const browser = await chromium.launch({
      executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
      headless: !headed, env,
      args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
    return {
      async open(url, { width = 1000, height = 700 } = {}) {
        url = inGerman(url);
        const context = await browser.newContext({ viewport: { width, height } });
        const page = await context.newPage();
        await page.goto(url);
        const evaluate = (fn, arg) => page.evaluate(fn, arg);
        // Letters playwright's keyboard does not know (umlauts) go down as
        // a German keyboard sends them.
        const cdp = await context.newCDPSession(page);
        const press = async (k) => {
          if (k.length === 1 && k > '~') {
            const code = { ä: 'Quote', ö: 'Semicolon', ü: 'BracketLeft', ß: 'Minus' }[k.toLowerCase()] || '';
            await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: k, code, text: k, unmodifiedText: k });
            await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: k, code });
          } else {
            await page.keyboard.press(k === ' ' ? 'Space' : k);
          }
        };
        return {
          page, evaluate,
          waitFor: (fn, arg, timeout) => poll(evaluate, fn, arg, timeout),
          press,
          down: (k) => page.keyboard.down(k === ' ' ? 'Space' : k),
          up: (k) => page.keyboard.up(k === ' ' ? 'Space' : k),
          type: async (t) => { for (const ch of t) await press(ch); },
          goto: (u) => page.goto(u),
          reload: () => page.reload(),
          setSize: (w, h) => page.setViewportSize({ width: w, height: h }),
          screenshot: () => page.screenshot(),
          close: () => context.close(),
        };
      },
      async close() {
        await browser.close();
        if (x) x.stop();
      },
    };
  },
};

// --- Firefox -------------------------------------------------------------------
const firefoxEngine = {
  name: 'firefox',
  available: () => has('firefox-esr'),
  async launch() {
    const puppeteer = require('puppeteer-core');
    const browser = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
      executablePath: execFileSync('sh', ['-c', 'command -v firefox-esr'], { encoding: 'utf8' }).trim(),
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
    });
    return {
      async open(url, { width = 1000, height = 700 } = {}) {
        url = inGerman(url);
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({ width, height });
        await page.goto(url);
        const evaluate = (fn, arg) => page.evaluate(fn, arg);
        return {
          page, evaluate,
          waitFor: (fn, arg, timeout) => poll(evaluate, fn, arg, timeout),
          press: (k) => page.keyboard.press(k),
          down: (k) => page.keyboard.down(k),
          up: (k) => page.keyboard.up(k),
          type: async (t) => { for (const ch of t) await page.keyboard.press(ch); },
          goto: (u) => page.goto(u),
          reload: () => page.reload(),
          setSize: (w, h) => page.setViewport({ width: w, height: h }),
          screenshot: () => page.screenshot(),
          close: () => context.close(),
        };
      },
      close: () => browser.close(),
    };
  },
};

// --- WebKit ----------------------------------------------------------------------
const miniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser'].find((f) => fs.existsSync(f)) ||
  (() => {
    try {
      return execFileSync('sh', ['-c', 'ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser | head -n 1'], { encoding: 'utf8' }).trim();
    } catch {
      return '';
    }
  })();
// WebDriver's codes for the keys that have no character of their own.
const webdriverKeys = {
  Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Escape: '\uE00C', Backspace: '\uE003',
  Tab: '\uE004', F6: '\uE036', F7: '\uE037', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};
const webkitEngine = {
  name: 'webkit',
  available: () => has('WebKitWebDriver') && has('Xvfb') && miniBrowser !== '',
  async launch() {
    const x = await startXvfb();
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`],
      { env: { ...process.env, DISPLAY: x.display }, stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    async function call(method, where, body) {
      for (let tries = 0; ; tries++) {
        let r;
        try {
          r = await fetch(base + where, {
            method, headers: { 'Content-Type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
          });
        } catch (e) {
          // The driver is still starting.
          if (tries < 200 && e.cause && e.cause.code === 'ECONNREFUSED') {
            await sleep(25);
            continue;
          }
          throw e;
        }
        const j = await r.json();
        if (j.value && j.value.error) throw new Error(`WebDriver ${where}: ${j.value.error}: ${j.value.message}`);
        return j.value;
      }
    }
    const sessions = [];
    return {
      // One session (one MiniBrowser) per tab: each its own profile.
      async open(url, { width = 1000, height = 700 } = {}) {
        url = inGerman(url);
        const session = await call('POST', '/session', {
          capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
        });
        const at = `/session/${session.sessionId}`;
        sessions.push(at);
        // The window's size for a viewport of the size asked.
        const setSize = async (w, h) => {
          await call('POST', `${at}/window/rect`, { width: w, height: h });
          const [iw, ih] = await call('POST', `${at}/execute/sync`, { script: 'return [innerWidth, innerHeight]', args: [] });
          if (iw !== w || ih !== h) await call('POST', `${at}/window/rect`, { width: 2 * w - iw, height: 2 * h - ih });
        };
        await setSize(width, height);
        const evaluate = (fn, arg) => call('POST', `${at}/execute/sync`, {
          script: `return (${source(fn)})(arguments[0]);`, args: [arg === undefined ? null : arg],
        });
        const keys = (list) => call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keys', actions: list }] });
        const code = (k) => webdriverKeys[k] || k;
        await call('POST', `${at}/url`, { url });
        return {
          evaluate,
          waitFor: (fn, arg, timeout) => poll(evaluate, fn, arg, timeout),
          press: (k) => keys([{ type: 'keyDown', value: code(k) }, { type: 'keyUp', value: code(k) }]),
          down: (k) => keys([{ type: 'keyDown', value: code(k) }]),
          up: (k) => keys([{ type: 'keyUp', value: code(k) }]),
          type: (t) => keys([...t].flatMap((ch) => [{ type: 'keyDown', value: code(ch) }, { type: 'keyUp', value: code(ch) }])),
          goto: (u) => call('POST', `${at}/url`, { url: u }),
          reload: () => call('POST', `${at}/refresh`, {}),
          setSize,
          screenshot: async () => Buffer.from(await call('GET', `${at}/screenshot`), 'base64'),
          async close() {
            sessions.splice(sessions.indexOf(at), 1);
            await call('DELETE', at).catch(() => {});
          },
        };
      },
      async close() {
        for (const at of [...sessions]) await call('DELETE', at).catch(() => {});
        driver.kill();
        x.stop();
      },
    };
  },
};

module.exports = { engines: [chromiumEngine, firefoxEngine, webkitEngine], startXvfb, poll };
