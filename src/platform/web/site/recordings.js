// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings on the page: the button that downloads the keys of the game so
// far with their timing (the same file kavrek --record writes, which
// kavrek --replay plays again), and playing a recording again on the page,
// chosen with the file picker or dropped on the page. A replay runs at the
// pace the game was played; the game then ignores every key but Esc, which
// ends it. A file is the player's, not the page's: it is read only as a
// recording, bounded in size, and refused with a message when it is none
// this game can play again.
//
// A game can be shared as a link that holds its recording: deflated
// (CompressionStream 'deflate-raw') and written in base64url after "#rec="
// in the link's fragment, which the browser never sends to a server.
// Opening the link loads the page and holds that recording as if its file
// had been chosen: the first click or key plays it.

// No recording is larger (as the game's reader says).
const MAX_BYTES = 16 * 1024 * 1024;
// What a link's fragment begins with.
const LINK_TAG = '#rec=';

// Bytes through a (de)compression stream of the browser.
async function through(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

function base64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The link to a page that replays `bytes`.
export async function shareLinkFor(bytes, base = location.href) {
  const deflated = await through(bytes, new CompressionStream('deflate-raw'));
  return base.split('#')[0] + LINK_TAG + base64url(deflated);
}

// The recording a link's fragment holds: its bytes, or null when the
// fragment holds none. Throws when it cannot be read.
export async function recordingInLink(hash = location.hash) {
  if (!hash.startsWith(LINK_TAG)) return null;
  const deflated = fromBase64url(hash.slice(LINK_TAG.length));
  // Never inflated past the largest recording: a link is anyone's.
  const reader = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > MAX_BYTES) {
      reader.cancel();
      throw new RangeError('too large');
    }
    parts.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// `tr`: the page's messages; `notice(text)`: says it in the page's notice;
// `game()`: the game's module once loaded; `started()`: whether a game runs
// or has run on this page; `startReplay()`: starts the game on the held
// recording; `button`, `picker` (an <input type="file">), `dropZone`,
// `shareButton`, `shareLink` (a read-only <input> that shows the link made)
// and `summary` (where a replay's summary goes): the page's elements;
// `summaryLines`: summary.js's (handed in, as the one-file page's modules
// import only from the page's own script).
export function setUpRecordings({ tr, notice, game, started, startReplay, button, picker, dropZone,
  shareButton, shareLink, summary, summaryLines }) {
  let bytes = null;
  let replaying = false;
  let linked = false;  // a link's recording is held, to play at the first click or key
  const canShare = typeof CompressionStream === 'function';
  const canOpen = typeof DecompressionStream === 'function';

  // The link's recording, read as the page loads (the game loads meanwhile).
  const fromLink = location.hash.startsWith(LINK_TAG)
    ? (canOpen ? recordingInLink().catch(() => 'broken') : Promise.resolve('unsupported'))
    : Promise.resolve(null);

  async function share() {
    const g = game();
    const held = replaying ? bytes : g && started() ? new TextEncoder().encode(g.UTF8ToString(g._kavrek_recording())) : null;
    if (!held) return;
    if (!canShare) {
      notice(tr('This browser cannot make a link to the game (it has no CompressionStream): save the recording instead.'));
      return;
    }
    const link = await shareLinkFor(held);
    shareLink.value = link;
    shareLink.hidden = false;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {
      // No clipboard for the page (not allowed, or none): the link is shown.
    }
    shareLink.select();
    notice(copied ? tr('The link is copied: it holds the whole recording (%s characters) after the #, which no server sees.', link.length)
      : tr('Copy the link beside: it holds the whole recording (%s characters) after the #, which no server sees.', link.length));
  }

  function download() {
    const g = game();
    if (!g || replaying) return;
    const text = g.UTF8ToString(g._kavrek_recording());
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    a.download = 'kavrek.rec';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  async function replay(file) {
    const g = game();
    if (!g) {
      notice(tr('The game is still loading: choose the recording again in a moment.'));
      return;
    }
    if (started()) {
      notice(tr('A recording plays in a game of its own: reload the page, then choose it before starting.'));
      return;
    }
    if (file.size > MAX_BYTES) {
      notice(tr('%s cannot be replayed: %s', file.name, tr('it is larger than any recording.')));
      return;
    }
    let read;
    try {
      read = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      notice(tr('%s cannot be read: %s', file.name, e));
      return;
    }
    // Asked again once read: a game may have been started meanwhile.
    if (started()) return;
    bytes = read;
    const why = g.UTF8ToString(g._kavrek_check_replay());
    if (why !== '') {
      bytes = null;
      notice(tr('%s cannot be replayed: %s', file.name, why));
      return;
    }
    replaying = true;
    button.disabled = true;
    shareButton.disabled = false;
    notice(tr('Replaying %s at the pace it was played: Esc ends it.', file.name));
    startReplay();
  }

  button.addEventListener('click', download);
  shareButton.addEventListener('click', share);
  picker.addEventListener('change', () => {
    const file = picker.files && picker.files[0];
    picker.value = '';
    if (file) replay(file);
  });
  // A file dropped anywhere on the page (and nothing else the browser would
  // open instead of the page).
  const hasFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
  dropZone.addEventListener('dragover', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  dropZone.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    const file = e.dataTransfer.files[0];
    if (file) replay(file);
  });

  return {
    // Whether the game that runs is a replay.
    get replaying() { return replaying; },
    // What the game calls: the held recording's bytes, and the end of the
    // replay (why it did not fit the game, or that Esc ended it).
    replayBytes() { return bytes; },
    replayOver(problem, stopped, outcome) {
      if (problem) notice(tr('The recording does not fit the game: %s', problem));
      else if (stopped) notice(tr('The replay was ended with Esc.'));
      else notice(tr('The replay is over.'));
      if (outcome) {
        summary.textContent = summaryLines(tr, outcome).join('\n');
        summary.hidden = false;
      }
    },
    // A live game has begun: its recording can be downloaded and shared.
    gameStarted() {
      if (replaying) return;
      button.disabled = false;
      shareButton.disabled = false;
    },
    // The game's module is loaded: a link's recording is checked, and held
    // for the first click or key.
    async gameLoaded() {
      const held = await fromLink;
      if (held === null || started()) return;
      if (held === 'unsupported') {
        notice(tr('This browser cannot open the game in this link (it has no DecompressionStream).'));
        return;
      }
      if (held === 'broken') {
        notice(tr('The game in this link cannot be replayed: %s', tr('the link is cut short or changed.')));
        return;
      }
      const g = game();
      bytes = held;
      const why = g.UTF8ToString(g._kavrek_check_replay());
      if (why !== '') {
        bytes = null;
        notice(tr('The game in this link cannot be replayed: %s', why));
        return;
      }
      linked = true;
      notice(tr('A game shared as a link: click or press a key to watch it at the pace it was played (Esc ends it).'));
    },
    // Whether the game now started plays the link's recording (once).
    takeLink() {
      if (!linked || started()) return false;
      linked = false;
      replaying = true;
      button.disabled = true;
      shareButton.disabled = false;
      // Played once: reloading the page (Noch einmal spielen) starts a game.
      history.replaceState(null, '', location.pathname + location.search);
      notice(tr('Replaying the game of the link at the pace it was played: Esc ends it.'));
      return true;
    },
  };
}
