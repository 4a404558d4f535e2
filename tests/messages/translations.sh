#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every translation in po/ translates every message the sources have today,
# none marked fuzzy, with the same printf conversions as the English.
# Usage: translations.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source_dir/scripts/update-po" --pot "$work/kavrek.pot" || { echo "FAIL: xgettext"; exit 1; }
messages=$(grep -c '^msgid ' "$work/kavrek.pot")
((messages > 20)) || { echo "FAIL: only $messages messages found in the sources"; exit 1; }
failures=0
for po in "$source_dir"/po/*.po; do
  if msgcmp "$po" "$work/kavrek.pot" 2>"$work/cmp" && msgfmt --check -o /dev/null "$po" 2>>"$work/cmp"; then
    echo "ok: $(basename "$po") translates all $((messages - 1)) messages"
  else
    echo "FAIL: $(basename "$po") (scripts/update-po, then translate what is new):"
    sed 's/^/  | /' "$work/cmp"
    failures=$((failures + 1))
  fi
done
((failures == 0))
