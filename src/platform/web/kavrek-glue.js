// SPDX-License-Identifier: GPL-2.0-or-later
// The program's calls to the page: each one a function of the game's module
// (linked in with --js-library), reaching the page object that site/page.js
// hands to the module as Module.page. The C++ side declares them in
// WebGlue.h.
'use strict';

mergeInto(LibraryManager.library, {
  // Milliseconds since the local midnight of today.
  kavrek_js_midnight_ms: function () {
    var d = new Date();
    return d.getTime() - new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  },
  // Rows y0..y1 (exclusive) of the 720 x 400 RGBA picture at `ptr`.
  kavrek_js_blit: function (ptr, y0, y1) {
    Module['page'].blit(HEAPU8, ptr, y0, y1);
  },
  kavrek_js_row: function (row, text) {
    Module['page'].row(row, UTF8ToString(text));
  },
  kavrek_js_rows_done: function () {
    Module['page'].rowsDone();
  },
  kavrek_js_tell: function (json) {
    Module['page'].tell(JSON.parse(UTF8ToString(json)));
  },
  kavrek_js_announce: function (text) {
    Module['page'].announce(UTF8ToString(text));
  },
  // `count` sound segments of five numbers each at `data`.
  kavrek_js_sound: function (data, count) {
    Module['page'].sound(HEAPF64.slice(data >> 3, (data >> 3) + count * 5));
  },
  kavrek_js_notice: function (text) {
    Module['page'].notice(UTF8ToString(text));
  },
  kavrek_js_shutdown: function () {
    Module['page'].shutdown();
  },
  // Whether the page is out of sight (a hidden tab): nothing is drawn then.
  kavrek_js_hidden: function () {
    return Module['page'].hidden() ? 1 : 0;
  },
  // Whether the player asked for a steady screen (reduced motion): the cursor
  // and blinking text stay shown.
  kavrek_js_steady: function () {
    return Module['page'].steady() ? 1 : 0;
  },
  // The page's high-contrast switch (platform/Contrast.h).
  kavrek_js_contrast: function () {
    return Module['page'].contrast() ? 1 : 0;
  },
  // The next key-down the page has seen: its key and code names, and the
  // modifiers as the return value (-1: none waiting).
  kavrek_js_next_key: function (key, keySize, code, codeSize) {
    var k = Module['page'].takeKey();
    if (!k) return -1;
    stringToUTF8(k.key, key, keySize);
    stringToUTF8(k.code, code, codeSize);
    return k.mods;
  },
  // Gives control back to the page until a key arrives or `ms` have passed
  // (a negative `ms`: only until the page has handled what is waiting). The
  // program is left here and re-entered when the page's promise settles.
  kavrek_js_sleep: function (ms) {
    return Asyncify.handleAsync(function () {
      return Module['page'].sleep(ms);
    });
  },
  kavrek_js_sample_rate: function () {
    return Module['page'].sampleRate();
  },
  // The program's message `english` in the page's language (from the
  // page's catalogue; English where it has none), as a UTF-8 string the
  // program frees.
  kavrek_js_translate__deps: ['malloc'],
  kavrek_js_translate: function (english) {
    var page = Module['page'];
    var text = UTF8ToString(english);
    var said = page.tr ? page.tr(text) : text;
    var size = lengthBytesUTF8(said) + 1;
    var out = _malloc(size);
    stringToUTF8(said, out, size);
    return out;
  },
  // The recording file the player gave the page, as bytes: its size, and a
  // copy of it into `size` bytes at `to`.
  kavrek_js_replay_size: function () {
    var b = Module['page'].replayBytes();
    return b ? b.length : 0;
  },
  kavrek_js_replay_copy: function (to, size) {
    HEAPU8.set(Module['page'].replayBytes().subarray(0, size), to);
  },
  // Tells the page that a replay is over: why it did not fit the game (empty
  // when it did), and whether Esc ended it.
  kavrek_js_replay_over: function (problem, stopped) {
    Module['page'].replayOver(UTF8ToString(problem), stopped != 0);
  },
  // Tells the page the language the game is played in (a replay's is the
  // recording's), before its first screen.
  kavrek_js_game_language: function (tag) {
    Module['page'].gameLanguage(UTF8ToString(tag));
  },
});
