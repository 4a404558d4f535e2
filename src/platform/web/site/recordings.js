// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings on the page: the button that downloads the keys of the game so
// far with their timing (the same file kavrek --record writes, which
// kavrek --replay plays again), and playing a recording again on the page,
// chosen with the file picker or dropped on the page. A replay runs at the
// pace the game was played; the game then ignores every key but Esc, which
// ends it. A file is the player's, not the page's: it is read only as a
// recording, bounded in size, and refused with a message when it is none
// this game can play again.

// No recording is larger (as the game's reader says).
const MAX_BYTES = 16 * 1024 * 1024;

// `tr`: the page's messages; `notice(text)`: says it in the page's notice;
// `game()`: the game's module once loaded; `started()`: whether a game runs
// or has run on this page; `startReplay()`: starts the game on the held
// recording; `button`, `picker` (an <input type="file">), `dropZone`: the
// page's elements.
export function setUpRecordings({ tr, notice, game, started, startReplay, button, picker, dropZone }) {
  let bytes = null;
  let replaying = false;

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
    notice(tr('Replaying %s at the pace it was played: Esc ends it.', file.name));
    startReplay();
  }

  button.addEventListener('click', download);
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
    replayOver(problem, stopped) {
      if (problem) notice(tr('The recording does not fit the game: %s', problem));
      else if (stopped) notice(tr('The replay was ended with Esc.'));
      else notice(tr('The replay is over.'));
    },
    // A live game has begun: its recording can be downloaded.
    gameStarted() { if (!replaying) button.disabled = false; },
  };
}
