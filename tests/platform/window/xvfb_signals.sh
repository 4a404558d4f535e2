#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window asked to end by each signal the terminal takes: the game ends
# as when the window is closed, its recording ends with "gone" and replays
# to its end, and the program ends as the terminal's does, by the signal
# (a hang-up quietly, status 0), never as an SDL quit with status 0.
# Usage: xvfb_signals.sh PATH/TO/kavrek
set -uo pipefail
# Job control: a game started in the background keeps SIGINT and SIGQUIT
# (a shell without it has them ignored there, and the game leaves ignored
# signals ignored, as under nohup).
set -m
kavrek=$1
command -v Xvfb >/dev/null || { echo "missing Xvfb (scripts/deps test installs it)"; exit 1; }
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
xvfb_pid=
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shellcheck source=tests/platform/window/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x800x24

for sig in HUP INT QUIT TERM USR1 USR2; do
  rec=$work/$sig.rec
  "$kavrek" --window --mute --record "$rec" >"$work/out" 2>"$work/err" &
  game_pid=$!
  # Once the title shows, the game waits in its menu.
  for _ in $(seq 200); do
    grep -q '^= ' "$rec" 2>/dev/null && break
    sleep 0.05
  done
  sleep 0.3
  kill -"$sig" "$game_pid"
  status=0
  for _ in $(seq 200); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    fail "SIG$sig: the game did not end"
    kill -KILL "$game_pid"
  fi
  wait "$game_pid" || status=$?
  game_pid=
  expected=$((128 + $(kill -l "$sig")))
  [[ $sig == HUP ]] && expected=0
  ((status == expected)) || fail "SIG$sig: status $status, expected $expected: $(cat "$work/err")"
  last=$(tail -n 1 "$rec")
  [[ $last == gone\ * ]] || fail "SIG$sig: the recording ends with \"$last\", not gone"
  status=0
  timeout 60 "$kavrek" --plain --replay "$rec" >/dev/null 2>"$work/err" || status=$?
  ((status == 0)) || fail "SIG$sig: its recording replays with status $status: $(cat "$work/err")"
done

if ((failures)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "every signal ends the window as the terminal, its recording whole"
