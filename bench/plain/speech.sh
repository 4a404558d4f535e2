#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# How a transcript sounds to a listener: each line fed to espeak-ng (German
# voice, as a screen reader would speak it) and measured: seconds of speech
# in all, lines that say nothing (pictures), and the longest lines.
# Usage: bench/plain/speech.sh TRANSCRIPT   (needs espeak-ng: apt-get install espeak-ng)
set -euo pipefail
command -v espeak-ng >/dev/null || { echo "espeak-ng is not installed" >&2; exit 1; }
transcript=$1
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
total=0
silent=0
lines=0
report=""
while IFS= read -r line; do
  lines=$((lines + 1))
  [[ -z $line ]] && continue
  printf '%s' "$line" | espeak-ng -v de --stdin -w "$wav" 2>/dev/null
  # 22050 Hz, 16-bit mono: data bytes after the 44-byte header.
  bytes=$(($(stat -c %s "$wav") - 44))
  ms=$((bytes * 1000 / 44100))
  [[ $ms -lt 200 ]] && silent=$((silent + 1))
  total=$((total + ms))
  report+="$ms	$line"$'\n'
done < "$transcript"
echo "$transcript: $lines lines, $((total / 1000)).$(((total % 1000) / 100)) s of speech, $silent lines said as (almost) nothing"
echo "longest lines (ms):"
printf '%s' "$report" | sort -rn | head -3
