#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Plays a game live in a private tmux session, a key at a time at a
# player's pace, and keeps its recording and transcript as NAME.rec and
# NAME.txt here. The recordings of real-time play the tests replay were
# made so; after an intended change of the game, make them again (and
# review the transcripts' diff like code).
# Usage: record-live.sh KAVREK win|time-out
set -euo pipefail
kavrek=$(realpath "$1")
name=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
sock="kavrek-record-live-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "'$kavrek' --mute --record game.rec --transcript game.txt; echo \$? > status; sleep 3600"
key() { tmux -L "$sock" send-keys -t 0 "$@"; sleep "${pace:-0.4}"; }
shows() {
  for _ in $(seq 200); do
    tmux -L "$sock" capture-pane -p -t 0 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "never showed: $1" >&2
  exit 1
}
# The one way through the story, each reply once its screen shows.
steps=("Beenden|" "Was nun?|3" "Handeln angesagt|1" "(2) Bremsen|2" "Du bremst|2" "Ich rate mal|2"
  "soll es sein?|3")
for step in "${steps[@]}"; do
  shows "${step%%|*}"
  [[ -n ${step#*|} ]] && key "${step#*|}"
  key Enter
done
shows "Richtig geratten"
key Space
shows "Willst du geradeaus"
key 1
key Enter
sleep 1
for _ in $(seq 10); do key Space; done
shows "steht vor euch"
key 2
key Enter
sleep 1
for _ in $(seq 4); do key Space; done
shows "A und B"
for _ in $(seq 3); do key Space; done
shows "Zeit:"
if [[ $name == win ]]; then
  # About twelve presses a second, each its own key, at an uneven pace.
  for i in $(seq 999); do
    if ((i % 2)); then letter=A; else letter=B; fi
    pace=0.0$((5 + RANDOM % 5)) key "$letter"
  done
  shows "Return..."
  sleep 0.5
  key Enter
  for _ in $(seq 5); do sleep 0.6; key Space; done
  shows "Thanks for playing"
  key Space
else
  # A few presses, then the countdown runs out.
  for letter in A B A B a b; do pace=0.15 key "$letter"; done
fi
for _ in $(seq 1500); do
  [[ -s status ]] && break
  sleep 0.1
done
[[ $(cat status) == 0 ]] || { echo "the game ended with status $(cat status)" >&2; exit 1; }
cp game.rec "$here/$name.rec"
cp game.txt "$here/$name.txt"
echo "kept $here/$name.rec and $here/$name.txt"
