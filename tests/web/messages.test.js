// SPDX-License-Identifier: GPL-2.0-or-later
// The page's own messages in the player's language: German where the
// browser's languages put German before English, English otherwise, from
// the same translations as the program's (po/); the game's texts stay
// German. Seen on the page itself: a browser without audio says why it is
// silent.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const s = require('./support');

const web = s.sharedBrowser(test);

test('the first of the browser\'s languages that the page speaks is chosen', async () => {
  const { messagesFor } = await import(pathToFileURL(path.join(s.site, 'messages.js')));
  const cases = [
    [['de-DE', 'en'], 'Kein Ton: gesperrt'],
    [['de'], 'Kein Ton: gesperrt'],
    [['fr-FR', 'de-AT', 'en'], 'Kein Ton: gesperrt'],
    [['en-GB', 'de'], 'No sound: gesperrt'],
    [['fr-FR'], 'No sound: gesperrt'],
    [[], 'No sound: gesperrt'],
  ];
  for (const [languages, want] of cases) {
    assert.strictEqual(messagesFor(languages)('No sound: %s', 'gesperrt'), want, JSON.stringify(languages));
  }
  // Filled in as it stands, whatever it holds.
  assert.strictEqual(messagesFor(['de'])('No sound: %s', "$& $'"), "Kein Ton: $& $'");
  // A message without a translation stays English.
  assert.strictEqual(messagesFor(['de'])('no such message'), 'no such message');
  // A counted message of the game's side: each English form (1, and any
  // other number) has its German one.
  const one = 'the game ended at tick %lld with %lld line of keys of the recording left (from tick %lld on)';
  const other = 'the game ended at tick %lld with %lld lines of keys of the recording left (from tick %lld on)';
  assert.match(messagesFor(['de'])(one), /%lld Zeile mit Tasten der Aufzeichnung blieb übrig/);
  assert.match(messagesFor(['de'])(other), /%lld Zeilen mit Tasten der Aufzeichnung blieben übrig/);
  assert.strictEqual(messagesFor(['en'])(other), other);
});

for (const [locale, want, menu] of [
  ['de-DE', 'Kein Ton: Der Browser kann keinen Ton ausgeben.', '-- Menü --'],
  ['en-US', 'No sound: the browser cannot play sound.', '-- Menu --'],
]) {
  test(`a browser in ${locale} without audio says so in its language`, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server, { locale });
    await page.evaluate(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await page.click('#kavrek-start');
    await page.waitForFunction(() => document.getElementById('kavrek-notice').textContent !== '', null,
      { timeout: 20000 });
    assert.strictEqual(await page.textContent('#kavrek-notice'), want);
    // The game is offered in the browser's language too.
    await s.waitFor(page, [menu]);
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}

// The game's side says its messages through the page's catalogue: a file
// that is no recording is refused with the game's reason in the browser's
// language, and the race's help, on from the start, says so in it.
for (const [locale, refused, help, menu] of [
  ['de-DE', /^bad\.rec lässt sich nicht abspielen: das ist keine Aufzeichnung von kavrek /,
    /^Hilfe beim Tanken: jede Taste außer Esc zählt wie \d+ Tastendrücke \(F2: mehr\)$/, '-- Menü --'],
  ['en-US', /^bad\.rec cannot be replayed: this is no recording of kavrek /,
    /^refuelling help on: any key but Esc counts as \d+ presses \(F2: more\)$/, '-- Menu --'],
]) {
  test(`a browser in ${locale} hears the game's side in its language`, async () => {
    const { page, context, errors } = await s.openPage(web.browser, web.server, { locale });
    const said = (want) => page.waitForFunction((w) => new RegExp(w).test(document.getElementById('kavrek-notice')
      .textContent), want.source, { timeout: 20000 }).catch(() => {}).then(() => page.textContent('#kavrek-notice'));
    await page.evaluate(() => localStorage.removeItem('kavrek-assist'));
    await page.setInputFiles('#kavrek-replay', { name: 'bad.rec', mimeType: 'text/plain', buffer: Buffer.from('Hallo\n') });
    assert.match(await said(refused), refused);
    await page.click('#kavrek-assist');
    await page.click('#kavrek-start');
    // (The game too is offered in the browser's language.)
    await s.waitFor(page, [menu]);
    assert.match(await said(help), help);
    assert.deepStrictEqual(errors, []);
    await context.close();
  });
}
