#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every translation in po/ translates every message the sources have today,
# none marked fuzzy, with the same printf conversions as the English; and
# the AppStream metadata says how much of them each translation has.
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
# The AppStream metadata gives each translation's share of the messages, as
# software centres show it: the share the translation really has.
metainfo=$source_dir/data/io.github.kavrek.kavrek.metainfo.xml
for po in "$source_dir"/po/*.po; do
  lang=$(basename "$po" .po)
  translated=$(msgattrib --translated --no-fuzzy --no-obsolete "$po" | grep -c '^msgid ')
  percentage=$(((translated - 1) * 100 / (messages - 1)))
  said=$(sed -n "s|.*<lang percentage=\"\([0-9]*\)\">$lang</lang>.*|\1|p" "$metainfo")
  if [[ $said == "$percentage" ]]; then
    echo "ok: the metadata says $lang is translated to $said %"
  else
    echo "FAIL: $lang is translated to $percentage %, the metadata says '${said:-nothing}'"
    failures=$((failures + 1))
  fi
done
((failures == 0))
