// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the page's messages module (messages.js) from the program's
// translations: for every po/LANG.po, the messages the page's scripts use
// (those whose references name a script of site/) and those the game's side
// sends to the page, and messagesFor(languages),
// which picks the first of the browser's languages that the page speaks
// (English, the source's, or one of the translations).
// Usage: node page-messages.js OUT.js LANG.po...
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// The entries of a .po file: { id, str, refs, fuzzy }.
function readPo(file) {
  const entries = [];
  let entry = null;
  let field = null;
  const unquote = (s) => JSON.parse(s);
  const finish = () => {
    if (entry && entry.id !== undefined) entries.push(entry);
    entry = { id: undefined, str: '', refs: [], fuzzy: false };
    field = null;
  };
  finish();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line.trim() === '') {
      finish();
    } else if (line.startsWith('#:')) {
      entry.refs.push(...line.slice(2).trim().split(/\s+/));
    } else if (line.startsWith('#,')) {
      if (/\bfuzzy\b/.test(line)) entry.fuzzy = true;
    } else if (line.startsWith('#')) {
      // a comment
    } else if (line.startsWith('msgid ')) {
      entry.id = unquote(line.slice(6));
      field = 'id';
    } else if (line.startsWith('msgstr ')) {
      entry.str = unquote(line.slice(7));
      field = 'str';
    } else if (line.startsWith('msgid_plural ')) {
      // A message that counts: its plural, then its forms, msgstr[N].
      entry.counted = true;
      entry.plural = unquote(line.slice(13));
      field = 'plural';
    } else if (/^msgstr\[\d+\] /.test(line)) {
      const n = line.slice(7, line.indexOf(']'));
      field = `form${n}`;
      entry[field] = unquote(line.slice(line.indexOf(']') + 2));
    } else if (line.startsWith('"') && field) {
      entry[field] += unquote(line);
    } else {
      throw new Error(`${file}: cannot read the line: ${line}`);
    }
  }
  finish();
  return entries;
}

const [out, ...poFiles] = process.argv.slice(2);
if (!out || poFiles.length === 0) {
  console.error('usage: node page-messages.js OUT.js LANG.po...');
  process.exit(2);
}
// The messages the page's scripts use, and those the game's side sends to
// the page (its notices, a recording's problems, the replay's summary).
const pageSide = /(^|\/)site\/[^/]+\.js(:\d+)?$/;
const gameSide = /^src\/(platform\/(session|assist|record|web)\/[^/]+\.cpp|WebMain\.cpp)(:\d+)?$/;
const translations = {};
for (const file of poFiles) {
  const lang = path.basename(file, '.po');
  const table = {};
  const entries = readPo(file);
  // A counted message: the game picks the English form by the count (one
  // for 1, the other for any other number); a language that counts the
  // same way has its two forms under the two English ones. Others keep
  // such messages English.
  const header = (entries.find((e) => e.id === '') || { str: '' }).str;
  const countsAsEnglish = /Plural-Forms:\s*nplurals=2;\s*plural=\(?n\s*!=\s*1\)?;/.test(header);
  for (const e of entries) {
    if (e.id === '' || e.fuzzy) continue;
    if (!e.refs.some((r) => pageSide.test(r) || gameSide.test(r))) continue;
    if (e.counted) {
      if (countsAsEnglish && e.form0 && e.form1) {
        table[e.id] = e.form0;
        table[e.plural] = e.form1;
      }
    } else if (e.str !== '') {
      table[e.id] = e.str;
    }
  }
  translations[lang] = table;
}

const text = `// Generated from ${poFiles.map((f) => 'po/' + path.basename(f)).join(', ')} when the page was built
// (src/platform/web/page-messages.js). Do not edit.
const translations = ${JSON.stringify(translations, null, 1)};

// A function that gives a message in the first of \`languages\` (the
// browser's, in its order) that the page speaks, English where none is;
// each %s in it is filled with the next argument.
export function messagesFor(languages) {
  let table = null;
  for (const tag of languages || []) {
    const lang = String(tag).toLowerCase().split('-')[0];
    if (lang === 'en') break;
    if (translations[lang]) {
      table = translations[lang];
      break;
    }
  }
  return (message, ...args) => {
    let text = (table && table[message]) || message;
    for (const a of args) text = text.replace('%s', () => String(a));
    return text;
  };
}
`;
fs.writeFileSync(out + '.tmp', text);
fs.renameSync(out + '.tmp', out);
