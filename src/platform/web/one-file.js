// SPDX-License-Identifier: GPL-2.0-or-later
// Makes the whole browser game one HTML file that plays from disk (opened by
// a double-click, from a file:// URL, where the browser fetches nothing):
// index.html with everything it references put in place (style sheets,
// classic and module scripts, icons), and every other file of the site that
// the page may load while it runs (the game's wasm, the speaker's audio
// worklet, modules the page imports) carried inside it and handed out from
// memory when asked for: through fetch(), addModule() of a worklet, and an
// import map for module imports.
//   node one-file.js SITE_DIR OUT_FILE
// Only the page's own markup is read here (index.html as this repository
// writes it), so a small tag scanner does; it knows nothing of any one file
// name, so the page may rename or add files freely.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [siteDir, outFile] = process.argv.slice(2);
if (!siteDir || !outFile) {
  console.error('usage: node one-file.js SITE_DIR OUT_FILE');
  process.exit(2);
}

const types = {
  '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json', '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json', '.html': 'text/html',
};
const typeOf = (name) => types[path.extname(name).toLowerCase()] || 'application/octet-stream';

// The site's own files, by their path relative to the site folder.
function siteFiles(dir, prefix = '') {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const rel = prefix + entry.name;
    if (entry.isDirectory()) out.push(...siteFiles(path.join(dir, entry.name), rel + '/'));
    else out.push(rel);
  }
  return out.sort();
}

// A reference in the page to one of the site's files ("page.js", "./icons/x.png"),
// or null for anything else (data: URLs, other sites).
function local(ref) {
  if (!ref || /^[a-z][a-z0-9+.-]*:/i.test(ref) || ref.startsWith('//') || ref.startsWith('#')) return null;
  const rel = path.posix.normalize(ref.split(/[?#]/)[0]).replace(/^(\.\/)+/, '');
  if (rel.startsWith('../') || rel.startsWith('/')) return null;
  const file = path.join(siteDir, rel);
  return fs.existsSync(file) && fs.statSync(file).isFile() ? rel : null;
}

const read = (rel) => fs.readFileSync(path.join(siteDir, rel));
const dataUrl = (rel) => `data:${typeOf(rel)};base64,${read(rel).toString('base64')}`;

// A tag's attributes, in order: [[name, value or null], ...].
function attributes(tag) {
  const out = [];
  const re = /([^\s=/>]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g;
  const body = tag.replace(/^<[a-z]+/i, '').replace(/\/?>$/, '');
  for (let m; (m = re.exec(body));) out.push([m[1].toLowerCase(), m[2] ?? m[3] ?? m[4] ?? null]);
  return out;
}
const attr = (list, name) => (list.find(([n]) => n === name) || [])[1];
function tagWith(name, list) {
  return `<${name}${list.map(([n, v]) => (v === null ? ` ${n}` : ` ${n}="${v.replace(/"/g, '&quot;')}"`)).join('')}>`;
}

// Script text that stays script text inside <script>: no early end tag, no
// comment opener (both escaped the way a string, a template or a regular
// expression reads them unchanged).
const scriptSafe = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\x21--');

// A style sheet with its own references (fonts, pictures) made data: URLs.
function inlineCss(rel) {
  const dir = path.posix.dirname(rel);
  return read(rel).toString('utf8').replace(/url\(\s*(["']?)([^"')]+)\1\s*\)/g, (all, q, ref) => {
    const target = local(path.posix.join(dir, ref));
    return target ? `url("${dataUrl(target)}")` : all;
  }).replace(/<\/(style)/gi, '<\\/$1');
}

let html = read('index.html').toString('utf8');
const inlined = new Set(['index.html']);
const deferred = [];

html = html.replace(/<link\b[^>]*>/gi, (tag) => {
  const list = attributes(tag);
  const rel = (attr(list, 'rel') || '').toLowerCase().split(/\s+/);
  const target = local(attr(list, 'href'));
  // Installing and offline play need a web server; from disk they mean nothing.
  if (rel.includes('manifest')) return '';
  if (!target) return tag;
  if (rel.includes('stylesheet')) {
    inlined.add(target);
    return `<style>${inlineCss(target)}</style>`;
  }
  return tagWith('link', list.map(([n, v]) => [n, n === 'href' ? dataUrl(target) : v]));
});

html = html.replace(/<script\b[^>]*>\s*<\/script>/gi, (tag) => {
  const list = attributes(tag.replace(/<\/script>$/i, ''));
  const target = local(attr(list, 'src'));
  if (!target) return tag;
  inlined.add(target);
  const module = (attr(list, 'type') || '').toLowerCase() === 'module';
  const kept = list.filter(([n]) => !['src', 'defer', 'async', 'integrity', 'crossorigin'].includes(n));
  const script = `${tagWith('script', kept)}${scriptSafe(read(target).toString('utf8'))}</script>`;
  // A classic script put in place runs at once: one that was to wait for the
  // whole page (defer, async) goes to the end of the body instead. Module
  // scripts wait by themselves.
  if (!module && list.some(([n]) => n === 'defer' || n === 'async')) {
    deferred.push(script);
    return '';
  }
  return script;
});
// (A function gives the replacement: script text may hold `$&` and the like.)
if (deferred.length) html = html.replace(/<\/body>/i, (end) => `${deferred.join('\n')}\n${end}`);

// Everything else the page may load while it runs. The service worker and the
// manifest serve the site over the web only. Text goes in as it is; anything
// else (the wasm) gzipped, as a server would send it, in base64, and is
// unpacked by the browser's own DecompressionStream when asked for.
const carried = {};
for (const rel of siteFiles(siteDir)) {
  if (inlined.has(rel) || rel.endsWith('.html') || rel.endsWith('.webmanifest')) continue;
  if (/(^|\/)service-worker\.js$/.test(rel) || rel.startsWith('icons/')) continue;
  const type = typeOf(rel);
  carried[rel] = /^text\/|json|svg/.test(type) ? [type, false, read(rel).toString('utf8')]
    : [type, true, zlib.gzipSync(read(rel), { level: 9 }).toString('base64')];
}

// The loader runs before any other script of the page. It answers requests
// for the carried files by their name (the last part of the URL: a script
// running from a blob: or data: URL resolves names against that), gives
// worklets data: URLs (a worklet from a blob: URL does not load in a page
// opened from disk), and maps module imports of carried scripts to blob: URLs
// through an import map placed before the first module script.
function loader(files) {
  // A carried file's content: text, or a stream of the unpacked bytes. A
  // browser without DecompressionStream cannot unpack the game: it is told
  // so, in the page's language, where the page says why the game cannot load.
  const body = (rel) => {
    const [, packed, data] = files[rel];
    if (!packed) return data;
    if (typeof DecompressionStream !== 'function') {
      throw new Error(document.documentElement.lang === 'de'
        ? 'Dieser Browser kann das Spiel in dieser Datei nicht entpacken (ihm fehlt DecompressionStream). ' +
          'Spiele es auf seiner Website oder in einem neueren Browser.'
        : 'this browser cannot unpack the game in this file (it has no DecompressionStream): ' +
          'play it on its web site or in a newer browser');
    }
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    return new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  };
  const nameOf = (url) => {
    const last = String(url instanceof Request ? url.url : url).split(/[?#]/)[0].split('/').pop();
    try {
      return decodeURIComponent(last);
    } catch {
      return last;
    }
  };
  const byName = {};
  for (const rel of Object.keys(files)) byName[rel.split('/').pop()] = rel;
  const find = (url) => byName[nameOf(url)];
  const response = (rel) => new Response(body(rel), { status: 200, headers: { 'Content-Type': files[rel][0] } });

  const fetchFromNet = window.fetch.bind(window);
  window.fetch = (url, options) => {
    const rel = find(url);
    if (!rel) return fetchFromNet(url, options);
    try {
      return Promise.resolve(response(rel));
    } catch (e) {
      return Promise.reject(e);
    }
  };
  if (window.Worklet) {
    const addModule = Worklet.prototype.addModule;
    // (A worklet the page makes itself, from a blob: URL, is passed on the
    // same way.)
    Worklet.prototype.addModule = async function (url, options) {
      const rel = find(url);
      const blob = String(url).startsWith('blob:');
      if (!rel && !blob) return addModule.call(this, url, options);
      const text = await (rel ? response(rel) : await fetchFromNet(url)).text();
      return addModule.call(this, `data:text/javascript;charset=utf-8,${encodeURIComponent(text)}`, options);
    };
  }
  const imports = {};
  for (const rel of Object.keys(files)) {
    if (files[rel][0] !== 'text/javascript' || files[rel][1]) continue;
    imports['./' + rel] = URL.createObjectURL(new Blob([files[rel][2]], { type: 'text/javascript' }));
  }
  const map = document.createElement('script');
  map.type = 'importmap';
  map.textContent = JSON.stringify({ imports });
  document.currentScript.after(map);
}

const boot = `<script>${scriptSafe(`(${loader.toString()})(${JSON.stringify(carried)});`)}</script>`;
// Before the page's first script (so before anything that loads), after its
// <meta charset> (which must come within the first bytes of the file).
const first = html.search(/<script\b/i);
if (first >= 0) html = `${html.slice(0, first)}${boot}\n${html.slice(first)}`;
else html = html.replace(/<\/head>/i, (end) => `${boot}\n${end}`);

fs.mkdirSync(path.dirname(outFile), { recursive: true });
fs.writeFileSync(outFile + '.tmp', html);
fs.renameSync(outFile + '.tmp', outFile);
