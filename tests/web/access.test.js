// SPDX-License-Identifier: GPL-2.0-or-later
// The page for keyboard and screen reader, and the page as players get it:
// the game's labelled region has the focus from the load; F6 goes to the
// page's own controls (Tab, Space as on any page) and back; Tab at a prompt
// still goes to the game's line editor; the announcer keeps a history, and
// F7 says the last again; the game's English lines are marked as English
// there and in the screen's rows; nothing of the page on window; a hidden
// tab draws nothing and picks up when shown; the transcript download is the text
// kavrek --transcript writes for the same keys; the first frame comes before
// the audio device is opened.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

const web = s.sharedBrowser(test);

const focused = (page) => page.evaluate(() => document.activeElement.id);

test('F6 goes to the page\'s controls and back; the game keeps Tab', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  assert.strictEqual(await focused(page), 'kavrek-frame', 'the game has the focus from the load');
  assert.strictEqual(await page.getAttribute('#kavrek-frame', 'role'), 'application');
  assert.ok((await page.getAttribute('#kavrek-frame', 'aria-label')).length > 0);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);

  await page.keyboard.press('F6');
  assert.strictEqual(await focused(page), 'kavrek-mute');
  // The switch of the game's language comes next, then the other switches.
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(page), 'kavrek-lang-de');
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(page), 'kavrek-lang-en');
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(page), 'kavrek-steady');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.strictEqual(await focused(page), 'kavrek-mute');
  const name = await page.textContent('#kavrek-mute');
  assert.strictEqual(await page.getAttribute('#kavrek-mute', 'aria-pressed'), 'false');
  await page.keyboard.press('Space');
  assert.strictEqual(await page.getAttribute('#kavrek-mute', 'aria-pressed'), 'true');
  assert.strictEqual(await page.textContent('#kavrek-mute'), name, 'the button keeps its name');
  // Keys at the controls never reached the game: the menu did not move.
  assert.ok((await s.rows(page))[11].includes('-- Start --'));
  await page.keyboard.press('F6');
  assert.strictEqual(await focused(page), 'kavrek-frame');
  // The menu is said as a menu, and a move as the entry now chosen alone.
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) =>
    a.endsWith('[Men\u00fc: Start, Info, Beenden; gew\u00e4hlt: Start; Pfeiltasten w\u00e4hlen, Enter nimmt]')));
  await page.keyboard.press('ArrowDown');
  await s.waitFor(page, ['-- Info --']);
  await page.waitForFunction(() => kavrekProbe.announcements().at(-1) === '[gew\u00e4hlt: Info]');
  await page.keyboard.press('ArrowUp');
  await s.waitFor(page, ['-- Start --']);
  await page.waitForFunction(() => kavrekProbe.announcements().at(-1) === '[gew\u00e4hlt: Start]');

  // At a prompt, Tab is the line editor's.
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  // (It types blanks up to the next tab stop: the digit after it shows there.)
  await page.keyboard.type('1');
  await page.keyboard.press('Tab');
  await page.keyboard.type('2');
  await page.waitForFunction(() => [...document.querySelectorAll('#kavrek-text > div')]
    .some((d) => d.textContent.startsWith('? 1       2')), null, { polling: 20 });
  assert.strictEqual(await focused(page), 'kavrek-frame');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Every switch of the page, as the player left it, on the next visit.
test('every switch is remembered between visits', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  const switches = ['#kavrek-mute', '#kavrek-steady', '#kavrek-contrast', '#kavrek-fill', '#kavrek-textview', '#kavrek-assist'];
  const states = () => page.evaluate((ids) => ids.map((id) => document.querySelector(id).getAttribute('aria-pressed')), switches);
  assert.deepStrictEqual(await states(), switches.map(() => 'false'));
  for (const sw of switches) await page.click(sw);
  assert.deepStrictEqual(await states(), switches.map(() => 'true'));
  for (const want of ['true', 'false']) {
    await page.reload();
    await page.waitForSelector('#kavrek-start:not([hidden])');
    assert.deepStrictEqual(await states(), switches.map(() => want), `after a visit with them ${want === 'true' ? 'on' : 'off'}`);
    for (const sw of switches) await page.click(sw);
  }
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// High contrast in the game in progress: the title word's light blue (or
// red) on black is lifted until it stands 4.5:1 from the black; off again,
// the game's own colours. Pressed, the switch shows a tick, not only a colour.
test('the high-contrast switch lifts the colours of the game in progress', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  const count = () => page.evaluate(() => {
    const px = kavrekProbe.pixels();
    let own = 0;
    for (let i = 0; i < px.length; i += 4) {
      const rgb = (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
      if (rgb === 0x5555ff || rgb === 0xaa0000) own++;
    }
    return own;
  });
  assert.ok(await count() > 0, 'the title word in its own colour');
  await page.click('#kavrek-contrast');
  await page.waitForFunction(() => {
    const px = kavrekProbe.pixels();
    for (let i = 0; i < px.length; i += 4) {
      const rgb = (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
      if (rgb === 0x5555ff || rgb === 0xaa0000) return false;
    }
    return true;
  }, null, { polling: 50, timeout: 5000 });
  const mark = await page.evaluate(() => getComputedStyle(document.querySelector('#kavrek-contrast'), '::before').content);
  assert.ok(mark.includes('\u2713'), `pressed, a tick: ${mark}`);
  await page.click('#kavrek-contrast');
  await page.waitForFunction(() => {
    const px = kavrekProbe.pixels();
    for (let i = 0; i < px.length; i += 4) {
      if (((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]) === 0x5555ff || ((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]) === 0xaa0000) return true;
    }
    return false;
  }, null, { polling: 50, timeout: 5000 });
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// The "Text" switch shows the announcer's words on the page, large, in the
// page's font, within a narrow window too; off, they are for screen readers
// only.
test('the Text switch shows what the announcer says, large', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server, { viewport: { width: 320, height: 640 } });
  const shown = () => page.evaluate(() => {
    const h = document.getElementById('kavrek-history');
    const r = h.getBoundingClientRect();
    return { w: r.width, h: r.height, left: r.left, right: r.right, size: parseFloat(getComputedStyle(h).fontSize),
      text: h.textContent, view: document.documentElement.clientWidth, scroll: document.documentElement.scrollWidth };
  });
  assert.ok((await shown()).w <= 1, 'unseen at first');
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) => a.includes('-- Start --')));
  await page.click('#kavrek-textview');
  assert.strictEqual(await page.getAttribute('#kavrek-textview', 'aria-pressed'), 'true');
  const on = await shown();
  assert.ok(on.w > 200 && on.h > 50, `shown ${on.w} x ${on.h}`);
  assert.ok(on.size >= 24, `its text is ${on.size} px`);
  assert.ok(on.text.includes('-- Start --'), on.text);
  assert.ok(on.left >= 0 && on.right <= on.view + 0.5 && on.scroll <= on.view, `${on.left} to ${on.right} of ${on.view}`);
  // What is said next shows there too (the click gave the keys back to the
  // game).
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Was nun?']);
  await page.waitForFunction(() => document.getElementById('kavrek-history').textContent.includes('Was nun?'));
  await page.click('#kavrek-textview');
  assert.ok((await shown()).w <= 1, 'unseen again');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Tab goes through the page's controls and never into a field no one sees;
// F7 says the screen again from there too.
test('Tab never lands on something unseen, and F7 works from the controls', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) => a.includes('-- Start --')));
  await page.keyboard.press('F6');
  assert.strictEqual(await focused(page), 'kavrek-mute');
  await page.keyboard.press('F7');
  await page.waitForFunction(() => kavrekProbe.said.some((a) => a.again && a.text.includes('-- Start --')), null, { timeout: 5000 });
  assert.strictEqual(await focused(page), 'kavrek-mute', 'F7 leaves the focus where it was');
  const seen = [];
  for (let i = 0; i < 15; i++) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return null;
      const r = el.getBoundingClientRect();
      const st = getComputedStyle(el);
      // (The file picker's input is unseen itself; its label shows it.)
      const shown = el.closest('label') || el;
      const rs = shown.getBoundingClientRect();
      return { id: el.id, w: rs.width, h: rs.height, opacity: Number(getComputedStyle(shown).opacity), raw: [r.width, st.opacity] };
    });
    if (!at) continue;
    seen.push(at.id);
    assert.ok(at.w >= 8 && at.h >= 8 && at.opacity > 0.2, `Tab reached ${at.id}, ${at.w} x ${at.h}, opacity ${at.opacity}`);
  }
  assert.ok(!seen.includes('kavrek-input'), seen.join(' '));
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the announcer keeps what it said, and F7 says the last again', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await s.toTheStory(page);
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) => a.includes('Was nun?')));
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) => a.includes('Du bleibst stehen')));
  const said = await page.evaluate(() => kavrekProbe.announcements());
  assert.ok(said.length >= 2, said.join('\n---\n'));
  const story = said.findIndex((a) => a.includes('Was nun?'));
  const lost = said.findIndex((a) => a.includes('Du bleibst stehen'));
  assert.ok(story >= 0 && lost > story, 'in the order they were said');
  assert.strictEqual(await page.getAttribute('#kavrek-news', 'role'), 'log');
  assert.ok(!(await page.getAttribute('#kavrek-history', 'aria-label')).includes('undefined'));
  // The log holds them to be read again (as a screen reader's user would).
  assert.deepStrictEqual(await page.evaluate(() => kavrekProbe.logged()), said);
  await page.keyboard.press('F7');
  const again = await page.evaluate(() => kavrekProbe.logged());
  assert.strictEqual(again.length, said.length + 1);
  // F7 says the screen showing now: all that was said since it was drawn,
  // and nothing of the story screen before it.
  const repeat = again[again.length - 1];
  assert.ok(repeat.includes('Du bleibst stehen') && repeat.endsWith(said[said.length - 1]), repeat);
  assert.ok(!repeat.includes('Was nun?'), repeat);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the game\'s English lines are marked lang="en" where the page gives its text', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await s.toTheStory(page);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => kavrekProbe.announcements().some((a) => a.includes('Du bleibst stehen')));
  await page.keyboard.press('Space');
  // The game-over screen, once its tune has played and it waits for a key
  // (its cue said).
  await page.waitForFunction(() => {
    const said = kavrekProbe.announcements();
    const over = said.findIndex((a) => a.includes('Game Over!'));
    return over >= 0 && said.slice(over).some((a) => a.includes('[Taste]'));
  });
  const now = await s.languageMarks(page);
  assert.strictEqual(now.lang, 'de');
  const over = now.log.filter((p) => p.text.includes('Game Over!'));
  assert.strictEqual(over.length, 1);
  assert.deepStrictEqual(over[0].marked, [['en', 'Game Over!']]);
  assert.ok(over[0].rest.includes('Sie haben es nicht geschafft.') && !over[0].rest.includes('Game Over!'), over[0].rest);
  for (const p of now.log.filter((q) => q !== over[0])) assert.deepStrictEqual(p.marked, [], p.text);
  assert.deepStrictEqual(now.rows[0].marked, [['en', 'Game Over!']]);
  assert.deepStrictEqual(now.rows.slice(1).flatMap((r) => r.marked), []);
  assert.ok(now.rows.some((r) => r.rest.startsWith('Sie haben es nicht geschafft.')));
  // F7 there says the whole game-over screen, its text and its cue, though
  // they were said apart (the text during the tune, the cue after it).
  await page.keyboard.press('F7');
  const repeat = (await s.languageMarks(page)).log.at(-1);
  assert.ok(repeat.text.includes('Game Over!') && repeat.text.includes('[Taste]'), repeat.text);
  assert.deepStrictEqual(repeat.marked, [['en', 'Game Over!']]);
  // The title menu after it is German again.
  await page.keyboard.press('Space');
  await s.waitFor(page, ['-- Start --']);
  assert.deepStrictEqual((await s.languageMarks(page)).rows.flatMap((r) => r.marked), []);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the shipped page puts nothing on window and carries no measuring', async () => {
  // What window holds on an empty page of the same server.
  const blank = await web.browser.newContext();
  await blank.route(web.server.url + 'blank', (r) => r.fulfill({ contentType: 'text/html', body: '<body></body>' }));
  const bp = await blank.newPage();
  await bp.goto(web.server.url + 'blank');
  const plain = new Set(await bp.evaluate(() => Object.keys(window)));
  await blank.close();
  const { page, context, errors } = await s.openPage(web.browser, web.server, {}, { probe: false });
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  const added = (await page.evaluate(() => Object.keys(window))).filter((k) => !plain.has(k));
  assert.deepStrictEqual(added, []);
  assert.strictEqual(await page.evaluate(() => typeof kavrekPage + typeof Module), 'undefinedundefined');
  for (const name of fs.readdirSync(s.site).filter((n) => n.endsWith('.js'))) {
    const text = fs.readFileSync(path.join(s.site, name), 'utf8');
    for (const word of ['soundLog', 'latencies', 'sentAt', 'recordSound', 'firstFrame']) {
      assert.ok(!text.includes(word), `${name} carries ${word}`);
    }
  }
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a hidden tab draws nothing and picks up when shown', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  // The browser's signal, as a tab in the background gets it.
  await page.evaluate(() => {
    window.hideTab = (hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    };
  });
  await s.toTheStory(page);
  await s.settled(page);
  const counts = () => page.evaluate(() => ({ draws: kavrekProbe.draws, sleeps: kavrekProbe.sleeps }));
  const seen = await counts();
  await page.evaluate(() => window.hideTab(true));
  const hidden0 = await counts();
  // Hidden, the game waits for a key with no time set: nothing but a key
  // can wake it.
  await page.waitForFunction(() => kavrekProbe.asleep && kavrekProbe.sleepMs >= 1e9, null, { polling: 20, timeout: 5000 });
  const hidden1 = await counts();
  assert.strictEqual(hidden1.draws, hidden0.draws, 'drawn while hidden');
  assert.ok(hidden1.sleeps - hidden0.sleeps <= 1, `woke ${hidden1.sleeps - hidden0.sleeps} times while hidden`);
  assert.ok(hidden0.draws >= seen.draws);
  // Keys still reach the game, and shown again the canvas catches up.
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Du bleibst stehen']);
  assert.strictEqual((await counts()).draws, hidden1.draws, 'the new screen waits until the tab is seen');
  await page.evaluate(() => window.hideTab(false));
  await page.waitForFunction((d) => kavrekProbe.draws > d, hidden1.draws, { timeout: 2000 });
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the transcript download is what kavrek --transcript writes', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server, { acceptDownloads: true });
  assert.strictEqual(await page.isDisabled('#kavrek-transcript'), true, 'nothing to download before the start');
  await s.toTheStory(page);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['Du bleibst stehen']);
  await s.settled(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#kavrek-transcript')]);
  assert.strictEqual(download.suggestedFilename(), 'kavrek.txt');
  const got = fs.readFileSync(await download.path(), 'utf8');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavrek-web-'));
  const file = path.join(dir, 'native.txt');
  execFileSync(path.join(s.nativeBuildDir, 'kavrek'), ['--mute', '--plain', '--transcript', file],
    { input: '\n1\n', stdio: ['pipe', 'ignore', 'inherit'], timeout: 20000 });
  const want = fs.readFileSync(file, 'utf8');
  assert.ok(got.includes('Du bleibst stehen'), got);
  assert.strictEqual(got.trimEnd(), want.trimEnd());
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the first frame is drawn before the audio device is opened', async () => {
  const { page, context, errors } = await s.openPage(web.browser, web.server);
  await page.keyboard.press('Enter');
  await s.waitFor(page, ['-- Start --']);
  await page.waitForFunction(() => kavrekProbe.audioAt > 0, null, { timeout: 5000 });
  const t = await page.evaluate(() => ({ frame: kavrekProbe.firstFrame, audio: kavrekProbe.audioAt, start: kavrekProbe.startedAt }));
  assert.ok(t.start > 0 && t.frame >= t.start, JSON.stringify(t));
  assert.ok(t.audio > t.frame, `the audio device was opened ${(t.frame - t.audio).toFixed(1)} ms before the first frame`);
  assert.deepStrictEqual(errors, []);
  await context.close();
});
