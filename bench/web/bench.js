// SPDX-License-Identifier: GPL-2.0-or-later
// Figures of the browser build, printed, never asserted:
//  - the size of the site and of the game in one file, kavrek.html (and
//    gzipped, as a server would send them), the site's beside its goal;
//  - time from navigation until the page can start, and from the start
//    (a key press) to the first frame drawn;
//  - the CPU the whole browser uses while the game waits: at the title menu,
//    at the story's first prompt, in a hidden tab, at a pause, in the
//    race and at the title menu with reduced motion (from /proc, all of
//    Chromium's processes together, and the page's main thread's share of
//    it as DevTools counts it), beside what the browser costs for an empty
//    page and for one that only blinks a box (on an ordinary canvas and on an
//    OffscreenCanvas): the floor that the game's page can reach;
//  - how often the game's timer wakes at a prompt for each frame it draws;
//  - how long the game-over tune's first tone takes from the game's call to
//    the speakers, and whether any of its segments came too late.
// Usage: node bench/web/bench.js   (after scripts/web --build)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('../../tests/web/support');

function siteSize() {
  let raw = 0;
  let gz = 0;
  const files = (dir, prefix = '') => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    (e.isDirectory() ? files(path.join(dir, e.name), `${prefix}${e.name}/`) : [prefix + e.name]));
  for (const name of files(s.site)) {
    const data = fs.readFileSync(path.join(s.site, name));
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 9 }).length;
    console.log(`  ${name.padEnd(22)} ${(data.length / 1024).toFixed(1).padStart(8)} KiB`);
  }
  console.log(`site: ${(raw / 1024).toFixed(1)} KiB, ${(gz / 1024).toFixed(1)} KiB gzipped (goal: under 300 KB)`);
  const oneFile = path.join(path.dirname(s.site), 'kavrek.html');
  if (fs.existsSync(oneFile)) {
    const data = fs.readFileSync(oneFile);
    console.log(`kavrek.html (the game in one file): ${(data.length / 1024).toFixed(1)} KiB, ` +
      `${(zlib.gzipSync(data, { level: 9 }).length / 1024).toFixed(1)} KiB gzipped`);
  }
}

// CPU ticks (user + system) of a process and all its descendants.
function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      ticks.set(Number(pid), Number(f[11]) + Number(f[12]));
    } catch { /* gone */ }
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === root) { sum += t; break; }
    }
  }
  return sum;
}

// The page's main thread as the browser counts it: all its tasks, and the
// part of them that runs script (the page's and the game's code).
async function mainThread(cdp) {
  const m = (await cdp.send('Performance.getMetrics')).metrics;
  const get = (name) => m.find((x) => x.name === name).value;
  return { task: get('TaskDuration'), script: get('ScriptDuration') };
}

// `cdp`: the page's DevTools session, to split off its main thread's share.
async function cpuWhile(label, browserPid, seconds, cdp = null) {
  const hz = 100;  // USER_HZ
  // Let what came before settle (closed pages, start-up work).
  await new Promise((r) => setTimeout(r, 3000));
  const t0 = treeTicks(browserPid);
  const m0 = cdp && await mainThread(cdp);
  const w0 = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const t1 = treeTicks(browserPid);
  const m1 = cdp && await mainThread(cdp);
  const wall = Number(process.hrtime.bigint() - w0) / 1e9;
  const pct = ((t1 - t0) / hz / wall) * 100;
  let own = '';
  if (cdp) {
    const share = (k) => (((m1[k] - m0[k]) / wall) * 100).toFixed(2);
    own = `; the page's main thread ${share('task')} %, of which script ${share('script')} %`;
  }
  console.log(`cpu ${label}: ${pct.toFixed(2)} % of one core over ${wall.toFixed(1)} s${own}`);
}

async function main() {
  siteSize();
  const server = await s.serve();
  const marker = `--kavrek-bench=${process.pid}`;
  const browser = await s.launch([marker]);
  const browserPid = Number(fs.readdirSync('/proc').find((p) => {
    if (!/^\d+$/.test(p)) return false;
    try {
      const args = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0');
      return args.includes(marker) && !args.some((a) => a.startsWith('--type='));
    } catch { return false; }
  }));
  if (!browserPid) throw new Error('cannot find the browser process');
  try {
    // Start-up, five times; the first run also loads the files into the cache.
    const times = [];
    for (let i = 0; i < 5; i++) {
      const { page, context } = await s.openPage(browser, server);
    await page.evaluate(() => { kavrekProbe.recordSound = true; });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => kavrekProbe.firstFrame > 0);
      times.push(await page.evaluate(() => ({ ready: kavrekProbe.readyAt, start: kavrekProbe.startedAt, frame: kavrekProbe.firstFrame })));
      await context.close();
    }
    for (const [i, t] of times.entries()) {
      console.log(`start-up ${i + 1}: page ready ${t.ready.toFixed(0)} ms after navigation; first frame ` +
        `${(t.frame - t.start).toFixed(1)} ms after the start key, ${t.frame.toFixed(0)} ms after navigation`);
    }

    // What the browser costs with nothing to do (an empty page: the floor
    // of every figure below), and what any page costs that changes a few
    // pixels as often as the cursor blinks (every 8 frames of 70 Hz): the
    // browser's own cost of a frame, with the box drawn on an ordinary canvas
    // (as the game's page draws) and on one handed to an OffscreenCanvas.
    const blinker = (offscreen) => `<body style="background:#111"><canvas id=c width=720 height=400></canvas><script>
      const c = document.getElementById('c');
      const ctx = (${offscreen} ? c.transferControlToOffscreen() : c).getContext('2d'); let on = false;
      setInterval(() => { on = !on; ctx.fillStyle = on ? '#aaa' : '#000'; ctx.fillRect(90, 160, 9, 4); }, 114);
      </script></body>`;
    for (const [label, html] of [['baseline: an empty page', '<body style="background:#111"></body>'],
      ['baseline: a page that only blinks a cursor-sized box at the same rate', blinker(false)],
      ['baseline: the same box on an OffscreenCanvas', blinker(true)]]) {
      const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
      const page = await context.newPage();
      await page.setContent(html);
      await cpuWhile(label, browserPid, 10);
      await context.close();
    }

    const { page, context } = await s.openPage(browser, server);
    await page.evaluate(() => { kavrekProbe.recordSound = true; });
    const pid = browserPid;
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await cpuWhile('page open, before the start', pid, 5, cdp);
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['-- Start --', 'Beenden']);
    await cpuWhile('at the title menu', pid, 10, cdp);
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['Was nun?']);
    await new Promise((r) => setTimeout(r, 500));
    const counts = () => page.evaluate(() => ({ sleeps: kavrekProbe.sleeps, draws: kavrekProbe.draws }));
    const c0 = await counts();
    await cpuWhile('at the first prompt (cursor blinking)', pid, 10, cdp);
    const c1 = await counts();
    console.log(`timer wakes at the prompt: ${c1.sleeps - c0.sleeps} for ${c1.draws - c0.draws} frames drawn ` +
      `(${((c1.sleeps - c0.sleeps) / Math.max(c1.draws - c0.draws, 1)).toFixed(2)} per frame)`);
    // A hidden tab, as the page learns it from the browser (headless Chromium
    // never hides one by itself: the page is told so, as a background tab's
    // would be; the browser's own throttling of such a tab comes on top).
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const h0 = await counts();
    await cpuWhile('in a hidden tab, at the prompt', pid, 10, cdp);
    const h1 = await counts();
    console.log(`hidden: ${h1.sleeps - h0.sleeps} wakes, ${h1.draws - h0.draws} frames drawn`);
    await page.evaluate(() => {
      delete document.hidden;
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    // Surrender: the losing screen waits for a key without a cursor.
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await s.waitUntilGone(page, 'Was nun?');
    await cpuWhile('at a pause (a losing screen waiting for a key)', pid, 10, cdp);
    const wakes = await page.evaluate(() => kavrekProbe.sleeps);
    console.log(`the game gave control to the page ${wakes} times in all`);

    // The game-over tune: from the moment its first segment is sent to the
    // moment its first sample leaves for the speakers (the audio context has
    // slept through the pause and wakes for it).
    for (let i = 0; i < 10; i++) {
      if ((await s.rows(page)).join('\n').includes('Game Over!')) break;
      await s.pressTaken(page, 'Shift');
    }
    await s.waitFor(page, ['Game Over!']);
    await page.waitForFunction(() => kavrekProbe.latencies.length > 0, null, { timeout: 10000 }).catch(() => {});
    const lat = await page.evaluate(() => kavrekProbe.latencies.map(([a, b]) => b - a));
    // The whole tune: until the speaker has played all the game sent and the
    // game waits for a key (it lasts a few seconds).
    await page.waitForFunction(() => kavrekProbe.idleAt === kavrekProbe.soundLog.length &&
      kavrekProbe.asleep && kavrekProbe.page.activity.awaiting === 'key', null, { polling: 50, timeout: 20000 });
    const out = await page.evaluate(() => kavrekProbe.audioFacts());
    const gaps = await page.evaluate(() => kavrekProbe.gaps);
    const segs = await page.evaluate(() => kavrekProbe.soundLog.length);
    if (lat.length) {
      console.log(`tone latency (segment sent to first sample out, device latency included): ` +
        `${lat.map((x) => x.toFixed(1)).join(', ')} ms at ${out.rate} Hz (goal: under 50 ms); the device's ` +
        `own latency ${out.base.toFixed(1)} + ${out.output.toFixed(1)} ms, the worklet's margin ${out.margin.toFixed(1)} ms`);
      console.log(`gaps: ${gaps.length} of ${segs} segments came after the one before had ended` +
        (gaps.length ? ` (late by ${gaps.map((x) => x.toFixed(1)).join(', ')} ms)` : ''));
    } else {
      console.log('tone latency: no audio output here');
    }
    await context.close();

    // The title menu with reduced motion asked for: nothing moves there.
    const still = await s.openPage(browser, server, { reducedMotion: 'reduce' });
    const scdp = await still.context.newCDPSession(still.page);
    await scdp.send('Performance.enable');
    await still.page.keyboard.press('Enter');
    await s.waitFor(still.page, ['-- Start --']);
    const w0 = await still.page.evaluate(() => kavrekProbe.sleeps);
    await cpuWhile('at the title menu, reduced motion', pid, 10, scdp);
    console.log(`reduced motion: ${(await still.page.evaluate(() => kavrekProbe.sleeps)) - w0} wakes at the title in 10 s`);
    await still.context.close();

    // The race, waiting for the first press (the game polls its keys).
    const race = await s.openPage(browser, server);
    const rcdp = await race.context.newCDPSession(race.page);
    await rcdp.send('Performance.enable');
    await s.playToTheRace(race.page);
    await cpuWhile('in the race (the countdown running, no key pressed)', pid, 10, rcdp);
    await race.context.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
