// SPDX-License-Identifier: GPL-2.0-or-later
// The summary of a replay in the page's language: what the game did, as the
// game told it (the page gets it when the replay is over), in the same
// lines as kavrek --replay FILE --summary prints (Summary.cpp writes them
// there; the messages are the same).

// `tr`: the page's messages; `o`: what the game did ({ losses, lastScene,
// won, timedOut, raced, gone, playedTenths, timeLeft, presses }).
export function summaryLines(tr, o) {
  const lines = o.losses.map((scene) => tr('lost at: %s', scene));
  lines.push(tr('ending: %s', ending(tr, o)));
  lines.push(tr('time played: %s', duration(tr, o.playedTenths)));
  if (o.raced) {
    lines.push(tr('time left on the countdown: %s s', o.timeLeft));
    lines.push(tr('presses in the race: %s', String(o.presses)));
  }
  return lines;
}

function ending(tr, o) {
  if (o.won) return tr('won: the tank was full in time, the escape ending reached');
  if (o.timedOut) return tr('lost the refuelling race: the time ran out and the police came');
  if (o.gone) {
    if (!o.lastScene) return tr('left before the game began: the window closed, the terminal hung up or the keys ran out');
    return tr('left at the screen %s: the window closed, the terminal hung up or the keys ran out', o.lastScene);
  }
  if (o.lastScene === 'Refuel') return tr('given up with Esc in the refuelling race');
  if (o.lastScene === 'TitleMenu') return tr('quit in the title menu');
  return tr('ended at the screen %s', o.lastScene);
}

// Whole tenths of a second as the summary writes a time.
function duration(tr, tenths) {
  const minutes = Math.floor(tenths / 600);
  const seconds = ((tenths % 600) / 10).toFixed(1);
  return minutes === 0 ? tr('%s s', seconds) : tr('%s min %s s', String(minutes), seconds);
}
