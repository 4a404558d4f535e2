#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Plays one scripted game through the plain front end and compares its text
# with the stored transcript, byte for byte.
# Usage: golden.sh KAVREK NAME.keys [LANGUAGE]
#   (expects NAME.txt beside it; with a language other than German, played
#   with --lang LANGUAGE and compared with LANGUAGE/NAME.txt there)
set -euo pipefail
kavrek=$1
keys=$2
language=${3:-de}
expected=${keys%.keys}.txt
lang=()
if [[ $language != de ]]; then
  expected=$(dirname "$keys")/$language/$(basename "${keys%.keys}").txt
  lang=(--lang "$language")
fi
out=$(mktemp -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -f "$out"' EXIT
status=0
"$kavrek" --plain --mute "${lang[@]}" < "$keys" > "$out" || status=$?
if [[ $status -ne 0 ]]; then
  echo "exit status $status, expected 0" >&2
  exit 1
fi
if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$out"; then
  echo "the plain text holds a control byte:" >&2
  LC_ALL=C grep -n $'[\x01-\x09\x0b-\x1f\x7f]' "$out" | cat -v | head -5 >&2
  exit 1
fi
if ! cmp -s "$expected" "$out"; then
  echo "the transcript differs from $expected (scripts/update-transcripts writes it anew):" >&2
  diff -u "$expected" "$out" | head -60 >&2
  exit 1
fi
