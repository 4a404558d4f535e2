#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What a slow transcript reader costs the game: 300 scripted lose rounds
# with --transcript into a plain file, then into a FIFO whose reader takes
# 4 KB every 0.9 s. Prints the seconds each run took, the difference (the
# game's time lost to the reader), and what the program said.
# Usage: bench/plain/slow-reader.sh [KAVREK]   (default: build/kavrek)
set -uo pipefail
kavrek=${1:-build/kavrek}
dir=$(mktemp -d)
reader=""
trap '[[ -n $reader ]] && kill "$reader" 2>/dev/null; rm -rf "$dir"' EXIT
{ for _ in $(seq 300); do printf '\n1\n  '; done; printf '{Down}{Down}\n'; } > "$dir/keys"
run() {  # target: prints the seconds taken
  local start end
  start=$(date +%s%N)
  "$kavrek" --plain --mute --transcript "$1" < "$dir/keys" > /dev/null 2> "$dir/err"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
file_ms=$(run "$dir/file")
mkfifo "$dir/fifo"
exec 4<>"$dir/fifo"
(while :; do
  dd bs=4096 count=1 iflag=fullblock status=none <&4 > /dev/null
  sleep 0.9
done) &
reader=$!
fifo_ms=$(run "$dir/fifo")
printf 'into a file:        %6d ms (%d bytes)\n' "$file_ms" "$(stat -c %s "$dir/file")"
printf 'into a slow FIFO:   %6d ms\n' "$fifo_ms"
printf 'lost to the reader: %6d ms\n' $((fifo_ms - file_ms))
printf 'said: %s\n' "$(cat "$dir/err")"
