#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks read "test && ok || fail": ok (or echo) only prints, so fail follows
# exactly when the test does not hold.
# shellcheck disable=SC2015
# The built program's window on a desktop: an X server (Xvfb) with a window
# manager that shows titles from _NET_WM_NAME (openbox). In each language the
# title shows why the game is silent, in UTF-8, on the property the window
# manager reads; the window carries the filling station as its icon; and its
# class is the desktop entry's StartupWMClass, so that a task bar puts the
# window under its launcher.
# Usage: xvfb_desktop.sh PATH/TO/kavrek PATH/TO/io.github.kavrek.kavrek.desktop
set -uo pipefail
kavrek=$1
desktop=$2
for tool in Xvfb openbox xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps test installs it)"; exit 1; }
done
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
xvfb_pid=
wm_pid=
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# shellcheck source=tests/platform/window/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
start_xvfb 1600x1000x24
HOME=$work openbox --sm-disable >"$work/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start"; cat "$work/wm.log"; exit 1; }

class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ -n $class ]] || fail "the desktop entry has no StartupWMClass"
# VGA yellow, the small car's colour, as an opaque 0xAARRGGBB pixel.
yellow=$((0xffffff55))

# LANG, what the title must hold (an audio driver that does not exist makes
# sure the game is silent and says so); in UTF-8 also in the C locale.
cases=(
  "C.UTF-8|Kavrek — sound is off: no audio device ("
  "C|Kavrek — sound is off: no audio device ("
  "de_DE.UTF-8|Kavrek — kein Ton: kein Audiogerät ("
)
for case in "${cases[@]}"; do
  lang=${case%%|*}
  want=${case#*|}
  LANG=$lang LANGUAGE="" LC_ALL="" SDL_AUDIODRIVER=no-such-driver "$kavrek" --window >"$work/out" 2>"$work/err" &
  game_pid=$!
  wid=$(timeout 20 xdotool search --sync --classname "^${class//./\\.}\$" | head -1)
  if [[ -z $wid ]]; then
    fail "LANG=$lang: no window of class $class appeared"
    cat "$work/err"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null
    game_pid=
    continue
  fi
  # The notice reaches the title once the sound output has looked for a device.
  for _ in $(seq 100); do
    title=$(xprop -id "$wid" -notype _NET_WM_NAME 2>/dev/null)
    [[ $title == *"$want"* ]] && break
    sleep 0.1
  done
  xprop -id "$wid" _NET_WM_NAME | grep -q '^_NET_WM_NAME(UTF8_STRING) = ' ||
    fail "LANG=$lang: _NET_WM_NAME is not UTF8_STRING"
  [[ $title == *"$want"* ]] && echo "ok: LANG=$lang: $title" || fail "LANG=$lang: the title is $title, not with '$want'"
  wmclass=$(xprop -id "$wid" -notype WM_CLASS)
  [[ $wmclass == "WM_CLASS = \"$class\", \"$class\"" ]] && echo "ok: $wmclass" ||
    fail "LANG=$lang: $wmclass, the desktop entry's StartupWMClass is $class"
  icon=$(xprop -id "$wid" -notype 32c _NET_WM_ICON)
  read -r -a numbers <<<"$(echo "${icon#*=}" | tr -d ',')"
  if ((${#numbers[@]} < 2)) || ((numbers[0] != 64 || numbers[1] != 64 || ${#numbers[@]} != 2 + 64 * 64)); then
    fail "LANG=$lang: the icon is not the program's own 64 x 64 one: ${icon:0:80}"
  else
    yellows=0
    for n in "${numbers[@]:2}"; do ((n == yellow)) && yellows=$((yellows + 1)); done
    ((yellows > 20)) && echo "ok: a 64 x 64 icon with $yellows pixels of the yellow car" ||
      fail "LANG=$lang: the icon shows no yellow car ($yellows yellow pixels)"
  fi
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --window "$wid" Down Down Return
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    fail "LANG=$lang: the game did not end after Beenden"
    kill "$game_pid"
  fi
  wait "$game_pid"
  game_pid=
  # Said again once the window has gone, and nothing else.
  grep -v -F "kavrek: ${want#Kavrek — }" "$work/err" && fail "LANG=$lang: unexpected lines on stderr"
done
((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "all passed"
