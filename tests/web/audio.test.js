// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker in the page: the game-over tune as the game's player steps it
// (the same frequencies for the same numbers of units as on the simulated
// platform, every length exact to the sample at the page's audio rate), and
// the audio worklet's rendering of those segments offline, sample for
// sample what the native synthesiser makes of them.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const web = s.sharedBrowser(test);

// Segments [frequency, first unit, units, first sample, samples] to stretches
// of one frequency [frequency, units], silence at the end left out.
function stretches(segments) {
  const out = [];
  for (const [f, , units] of segments) {
    if (out.length && out[out.length - 1][0] === f) out[out.length - 1][1] += units;
    else out.push([f, units]);
  }
  while (out.length && out[out.length - 1][0] === 0) out.pop();
  return out;
}

function sampleOf(unit, rate) {
  return Number((BigInt(unit) * 2048n * BigInt(rate)) / 1193182n);
}

test('the game-over tune sounds with the right pitches and lengths', { timeout: 240000 }, async () => {
  const reference = JSON.parse(execFileSync(s.nativeTool('web_reference'), ['tunes'], { encoding: 'utf8' }));
  const firstPitch = { [reference[1][0][0]]: 1, [reference[2][0][0]]: 2, [reference[3][0][0]]: 3 };
  assert.strictEqual(Object.keys(firstPitch).length, 3, 'the three tunes begin differently');

  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await page.evaluate(() => { kavrekProbe.recordSound = true; });
  await page.keyboard.press('Enter');
  const rate = await page.evaluate(() => kavrekProbe.sampleRate());
  const heard = new Set();
  let tune1 = null;
  // Lose (surrender at once) until the random pick has been tune 1; every
  // tune heard on the way is checked too.
  for (let loss = 0; loss < 15 && !tune1; loss++) {
    await s.waitFor(page, ['-- Start --', 'Beenden']);
    await page.keyboard.press('Enter');
    await s.waitFor(page, ['(1) Ich bleibe stehen und ergebe mich!']);
    const from = await page.evaluate(() => kavrekProbe.soundLog.length);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await s.waitUntilGone(page, '(1) Ich bleibe stehen');
    // Shift for the losing screen's waits, until the game over.
    for (let i = 0; i < 10; i++) {
      const rows = (await s.rows(page)).join('\n');
      if (rows.includes('Game Over!')) break;
      await s.pressTaken(page, 'Shift');
    }
    await s.waitFor(page, ['Game Over!']);
    // The tune has ended once the speaker has played all the game sent and
    // the game waits for a key.
    await page.waitForFunction((f) => kavrekProbe.soundLog.length > f && kavrekProbe.idleAt === kavrekProbe.soundLog.length &&
      kavrekProbe.asleep && kavrekProbe.page.activity.awaiting === 'key', from, { polling: 20, timeout: 20000 });
    const segments = await page.evaluate((f) => kavrekProbe.soundLog.slice(f), from);
    // One stretch of play: back to back, every length exact to the sample.
    for (let i = 0; i < segments.length; i++) {
      const [, unit, units, first, samples] = segments[i];
      assert.strictEqual(first, sampleOf(unit, rate));
      assert.strictEqual(samples, sampleOf(unit + units, rate) - first);
      if (i > 0) assert.strictEqual(unit, segments[i - 1][1] + segments[i - 1][2], `segment ${i} follows on`);
    }
    const played = stretches(segments);
    const tune = firstPitch[played[0][0]];
    assert.ok(tune, `an unknown tune begins with ${played[0][0]} Hz`);
    assert.deepStrictEqual(played, reference[tune], `tune ${tune}`);
    heard.add(tune);
    if (tune === 1) tune1 = segments;
    await page.keyboard.press('Shift');
  }
  assert.ok(tune1, `tune 1 never came up (heard ${[...heard]})`);

  // The worklet's output for tune 1, rendered offline at the page's rate,
  // sample for sample the native synthesiser's rendering of the same
  // segments: the same band-limited wave, the same fades, the same level.
  const browser = await page.evaluate(async ({ segs, rate: r }) => {
    const total = segs.reduce((a, x) => a + x[4], 0);
    const ctx = new OfflineAudioContext({ numberOfChannels: 1, length: total + 256, sampleRate: r });
    await ctx.audioWorklet.addModule('speaker-worklet.js');
    const node = new AudioWorkletNode(ctx, 'kavrek-speaker',
      { processorOptions: { segments: segs.flat(), margin: 0 }, outputChannelCount: [1] });
    node.connect(ctx.destination);
    const out = (await ctx.startRendering()).getChannelData(0);
    return Array.from(out, (x) => Math.round(x * 32768));
  }, { segs: tune1, rate });
  const native = execFileSync(s.nativeTool('web_reference'), ['render', String(rate)], {
    input: tune1.map((seg) => `${seg[0]} ${seg[4]}\n`).join(''),
    encoding: 'utf8',
    maxBuffer: 1 << 28,
  }).trim().split('\n').map(Number);
  assert.strictEqual(browser.length, native.length, 'as many samples as the native rendering');
  const differs = browser.findIndex((v, i) => v !== native[i]);
  assert.strictEqual(differs, -1,
    `sample ${differs}: the browser plays ${browser[differs]}, the native synthesiser ${native[differs]}`);
  const loudest = browser.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  assert.ok(loudest > 0.29 * 32767 && loudest <= Math.round(0.3 * 32767), `the tune's loudest sample is ${loudest}`);
  assert.deepStrictEqual(errors, []);
  await context.close();
});
