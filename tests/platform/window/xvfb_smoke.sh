#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built program in a real X server: the window opens with the title
# "Kavrek" (muted, it has nothing to add), the title menu answers the keyboard (Down, Down, Enter chooses
# "Beenden"), and the program ends with status 0. The X server shows the
# title menu in the window (seen from outside: pixels that are not black), and
# the frames that follow it (Down moves the highlight; the title's word
# flashes). Without the tool that reads the server's pixels (a package
# check with no build of the tests beside it) only the keys and the ending
# are checked. A replay says in the title that it is one, and Esc ends it.
# Usage: xvfb_smoke.sh PATH/TO/kavrek [PATH/TO/shown_pixels]
set -uo pipefail
kavrek=$1
shown=${2:-}
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps test installs it)"; exit 1; }
done
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
xvfb_pid=
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tests/platform/window/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
start_xvfb 1600x1000x24

"$kavrek" --window --mute >"$work/out" 2>"$work/err" &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --classname '^io\.github\.kavrek\.Kavrek$' | head -1)
[[ -n $wid ]] || { echo "no window of Kavrek's class appeared"; cat "$work/err"; exit 1; }
title=$(xprop -id "$wid" -notype _NET_WM_NAME)
[[ $title == '_NET_WM_NAME = "Kavrek"' ]] || { echo "the window's title is $title, not Kavrek"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
# The title menu on the screen: the server shows lit pixels, and they stay
# as they are for a while (the menu's word flashes: the checksum is taken
# twice, a tenth of a second apart, until it agrees).
settled() {
  local a b
  for _ in $(seq 100); do
    a=$("$shown" "$wid") || return 1
    sleep 0.1
    b=$("$shown" "$wid") || return 1
    [[ $a == "$b" && $(echo "$a" | cut -d' ' -f2) -gt 1000 ]] && { echo "$a"; return 0; }
  done
  return 1
}
if [[ -n $shown ]]; then
  menu=$(settled) || { echo "the X server shows nothing of the title menu"; exit 1; }
  xdotool key Down
  moved=
  for _ in $(seq 50); do
    now=$(settled) || break
    [[ $now != "$menu" ]] && { moved=1; break; }
    sleep 0.1
  done
  [[ -n $moved ]] || { echo "the X server still shows the frame before Down ($menu)"; exit 1; }
  xdotool key Down Return
else
  echo "note: the window's pixels are not read (no shown_pixels given)"
  xdotool key Down Down Return
fi

status=
for _ in $(seq 200); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid"
    status=$?
    break
  fi
  sleep 0.1
done
game_pid_was=$game_pid
if [[ -z $status ]]; then
  echo "kavrek --window did not end after Beenden was chosen"
  exit 1
fi
game_pid=
echo "kavrek (pid $game_pid_was) ended with status $status"
grep -v '^kavrek: sound is off' "$work/err" && { echo "unexpected messages on stderr"; exit 1; }
[[ $status -eq 0 ]] || exit 1

# A replay says in the title that a recording plays; Esc ends it (status 0).
LANGUAGE="" LC_ALL=C.UTF-8 "$kavrek" --window --mute --replay "$(dirname "$0")/../record/golden/win.rec" \
  >"$work/out" 2>"$work/err" &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --classname '^io\.github\.kavrek\.Kavrek$' | head -1)
[[ -n $wid ]] || { echo "no window of the replay appeared"; cat "$work/err"; exit 1; }
want='_NET_WM_NAME = "Kavrek — a recording is playing: keys are ignored, Esc ends it"'
for _ in $(seq 50); do
  title=$(xprop -id "$wid" -notype _NET_WM_NAME)
  [[ $title == "$want" ]] && break
  sleep 0.1
done
[[ $title == "$want" ]] || { echo "the replay's title is $title"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" Escape
status=
for _ in $(seq 100); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid"
    status=$?
    break
  fi
  sleep 0.1
done
[[ -n $status ]] || { echo "Esc did not end the replay in the window"; exit 1; }
game_pid=
[[ $status -eq 0 ]] || { echo "the replay ended with status $status"; cat "$work/err"; exit 1; }
echo "the replay said so in its title, and Esc ended it"
