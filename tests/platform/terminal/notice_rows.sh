#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The program's notice in a real terminal (tmux) of 24, 25 and 27 rows: a
# notice of two lines (why the game is silent, with where the recording
# goes) is seen whole, below the game where there is room and on the
# game's blank bottom rows where not, also on 24 rows, whose title may be
# pinned by the terminal; and the race's help, said in one row, whole at 24
# and 25 rows.
# Usage: notice_rows.sh PATH/TO/kavrek
set -uo pipefail
kavrek=$1
work=$(mktemp -d)  # short: the notice checked below names a file in it
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
wav=$work/recording.wav
first="sound is off: no audio device (Audio target 'no-such-driver' not available); the"
second="recording to $wav.ROWS goes on"
# rows|the row of the first line
cases=("24|23" "25|24" "27|25")
for case in "${cases[@]}"; do
  IFS='|' read -r rows at <<<"$case"
  tmux -S "$socket" -f /dev/null new-session -d -s "r$rows" -x 80 -y "$rows" \
    "LC_ALL=C.UTF-8 SDL_AUDIODRIVER=no-such-driver $kavrek --wav $wav.$rows; sleep 60"
  ok=
  for _ in $(seq 100); do
    mapfile -t screen < <(tmux -S "$socket" capture-pane -p -t "r$rows")
    if [[ ${screen[at - 1]:-} == "$first" && ${screen[at]:-} == "${second/ROWS/$rows}" && ${screen[6]:-} == *Men* ]]; then
      ok=1
      break
    fi
    sleep 0.1
  done
  if [[ -n $ok ]]; then
    echo "ok: $rows rows: the notice whole on rows $at and $((at + 1))"
  else
    echo "FAIL: $rows rows: the notice is not whole on rows $at and $((at + 1)):"
    printf '  | %s\n' "${screen[@]}"
    failures=$((failures + 1))
  fi
  tmux -S "$socket" send-keys -t "r$rows" Down Down Enter
done
# The race's help (--assist) is said in one row, whole, in English and
# German: on the row below the game at 25 rows, on its blank last row at 24.
# rows|locale|the row|the notice
cases=(
  "24|C.UTF-8|24|refuelling help on: any key but Esc counts as 5 presses (F2: more)"
  "25|C.UTF-8|25|refuelling help on: any key but Esc counts as 5 presses (F2: more)"
  "24|de_DE.UTF-8|24|Hilfe beim Tanken: jede Taste außer Esc zählt wie 5 Tastendrücke (F2: mehr)"
  "25|de_DE.UTF-8|25|Hilfe beim Tanken: jede Taste außer Esc zählt wie 5 Tastendrücke (F2: mehr)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r rows lang at said <<<"$case"
  if [[ $lang == de_* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "note: no de_DE.UTF-8 locale here: the German notice is not tried"
    continue
  fi
  name=assist$rows${lang%%[._]*}
  tmux -S "$socket" -f /dev/null new-session -d -s "$name" -x 80 -y "$rows" \
    "LANGUAGE= LC_ALL=$lang $kavrek --mute --assist; sleep 60"
  ok=
  for _ in $(seq 100); do
    mapfile -t screen < <(tmux -S "$socket" capture-pane -p -t "$name")
    if [[ ${screen[at - 1]:-} == "$said" && ${screen[6]:-} == *Men* ]]; then
      ok=1
      break
    fi
    sleep 0.1
  done
  if [[ -n $ok ]]; then
    echo "ok: $rows rows, $lang: the --assist notice whole on row $at"
  else
    echo "FAIL: $rows rows, $lang: the --assist notice is not whole on row $at:"
    printf '  | %s\n' "${screen[@]}"
    failures=$((failures + 1))
  fi
  tmux -S "$socket" send-keys -t "$name" Down Down Enter
done
((failures == 0))
