#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks read "test && ok || fail": ok (or echo) only prints, so fail follows
# exactly when the test does not hold.
# shellcheck disable=SC2015
# The program's own messages in the player's language, chosen by LANGUAGE,
# LC_ALL, LC_MESSAGES and LANG: on the command line, beside the game in a
# real terminal (tmux), in live plain text, and on standard error after the
# game. The game's own texts stay German whatever the language.
# Usage: in_the_players_language.sh PATH/TO/kavrek
set -uo pipefail
kavrek=$1
locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' ||
  { echo "the de_DE.UTF-8 locale is missing (scripts/deps test generates it)"; exit 1; }
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
# The tmux server's socket beside the rest, unless that path is too long for
# a socket (a clone at a long path): then in a short folder in /tmp.
socket="$work/tmux.sock"
socket_dir=
if ((${#socket} >= 107)); then
  socket_dir=$(mktemp -d /tmp/kavrek-tmux-XXXXXX)
  socket=$socket_dir/tmux.sock
fi
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null
  rm -rf "$work" ${socket_dir:+"$socket_dir"}
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# Runs with exactly the locale variables given (VAR=value ...), none other.
in_locale() {
  local vars=()
  while [[ $1 == *=* ]]; do
    vars+=("$1")
    shift
  done
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "${vars[@]}" "$@"
}

echo "== the command line"
# locale variables|what the message must say
cases=(
  "LANG=C.UTF-8|kavrek: unknown option '--bogus'|Usage: kavrek"
  "LANG=C|kavrek: unknown option '--bogus'|Usage: kavrek"
  'LANG=de_DE.UTF-8|kavrek: unbekannte Option „--bogus“|Aufruf: kavrek'
  'LANG=C.UTF-8 LC_MESSAGES=de_DE.UTF-8|kavrek: unbekannte Option „--bogus“|Aufruf: kavrek'
  "LANG=de_DE.UTF-8 LANGUAGE=en|kavrek: unknown option '--bogus'|Usage: kavrek"
  'LANG=C.UTF-8 LC_ALL=de_DE.UTF-8|kavrek: unbekannte Option „--bogus“|Aufruf: kavrek'
)
for case in "${cases[@]}"; do
  IFS='|' read -r vars first usage <<<"$case"
  read -r -a assignments <<<"$vars"
  in_locale "${assignments[@]}" "$kavrek" --mute --bogus >"$work/out" 2>"$work/err"
  status=$?
  got=$(head -1 "$work/err")
  if [[ $status -eq 2 && $got == "$first" ]] && sed -n 2p "$work/err" | grep -q "^$usage"; then
    echo "ok: $vars: $got"
  else
    fail "$vars: status $status, said '$got' / '$(sed -n 2p "$work/err")', expected '$first' / '$usage'"
  fi
done

echo "== scripted plain text"
mkfifo "$work/fifo"
for case in "LANG=C|kavrek: nobody reads the FIFO" "LANG=de_DE.UTF-8|kavrek: niemand liest aus dem FIFO"; do
  IFS='|' read -r vars want <<<"$case"
  in_locale "$vars" "$kavrek" --plain --mute --transcript "$work/fifo" </dev/null >"$work/out" 2>"$work/err"
  grep -q "^$want $work/fifo\$" "$work/err" && echo "ok: $vars: $(cat "$work/err")" ||
    fail "$vars: said '$(cat "$work/err")', expected '$want $work/fifo'"
done

echo "== in a terminal (tmux), silent for want of an audio device"
# locale variables|options|what the screen shows beside the game|what is said after it
cases=(
  "LANG=C.UTF-8||sound is off: no audio device (|kavrek: sound is off: no audio device ("
  "LANG=de_DE.UTF-8||kein Ton: kein Audiogerät (|kavrek: kein Ton: kein Audiogerät ("
  "LANG=C.UTF-8|--plain|[kavrek: sound is off: no audio device (|kavrek: sound is off: no audio device ("
  "LANG=de_DE.UTF-8|--plain|[kavrek: kein Ton: kein Audiogerät (|kavrek: kein Ton: kein Audiogerät ("
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r vars options shown said <<<"$case"
  n=$((n + 1))
  tmux -S "$socket" -f /dev/null new-session -d -s "s$n" -x 80 -y 26 \
    "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES $vars SDL_AUDIODRIVER=no-such-driver $kavrek $options 2>$work/err$n; echo \"[ended \$?]\"; sleep 60"
  screen=
  for _ in $(seq 100); do
    screen=$(tmux -S "$socket" capture-pane -p -t "s$n")
    [[ $screen == *"$shown"* && $screen == *Beenden* ]] && break
    sleep 0.1
  done
  if [[ $screen == *"$shown"* ]]; then echo "ok: $vars $options: shows '$shown…'"; else
    fail "$vars $options: the screen does not show '$shown':"
    while IFS= read -r line; do echo "  | $line"; done <<<"$screen"
  fi
  # The title menu: Down, Down, Enter is Beenden.
  tmux -S "$socket" send-keys -t "s$n" Down Down Enter
  for _ in $(seq 100); do
    tmux -S "$socket" capture-pane -p -t "s$n" | grep -q '\[ended' && break
    sleep 0.1
  done
  grep -q -F "$said" "$work/err$n" && echo "ok: $vars $options: says '$(head -1 "$work/err$n")'" ||
    fail "$vars $options: said '$(cat "$work/err$n")' after the game, expected '$said…'"
done

echo "== in a terminal (tmux) too small for the game, and one that cannot show it"
# locale variables|TERM|what the screen shows
cases=(
  "LANG=C.UTF-8|xterm-256color|This one has 60 x 20: please make the window larger."
  "LANG=de_DE.UTF-8|xterm-256color|Dieses hat nur 60 × 20: Bitte vergrößere das Fenster."
  "LANG=C.UTF-8|dumb|kavrek: this terminal (TERM=dumb) cannot place the cursor, so it cannot show the game"
  "LANG=de_DE.UTF-8|dumb|kavrek: dieses Terminal (TERM=dumb) kann den Cursor nicht setzen; das Spiel lässt sich hier nicht zeigen"
)
for case in "${cases[@]}"; do
  IFS='|' read -r vars term shown <<<"$case"
  n=$((n + 1))
  tmux -S "$socket" -f /dev/null new-session -d -s "s$n" -x 60 -y 20 \
    "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES $vars TERM=$term $kavrek --mute; echo \"[ended \$?]\"; sleep 60"
  screen=
  for _ in $(seq 100); do
    screen=$(tmux -S "$socket" capture-pane -J -p -t "s$n")
    [[ $screen == *"$shown"* ]] && break
    sleep 0.1
  done
  if [[ $screen == *"$shown"* ]]; then echo "ok: $vars TERM=$term: '$shown'"; else
    fail "$vars TERM=$term: the screen does not show '$shown':"
    while IFS= read -r line; do echo "  | $line"; done <<<"$screen"
  fi
  tmux -S "$socket" kill-session -t "s$n"
done

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "all passed"
