#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Random games replay as they were played: a seeded generator makes scripts
# of keys (the story's paths from the golden scripts, with keys of every
# kind typed ahead (F2 switching the race's help among them), cut short anywhere, {Break} among them, some with the
# race's help), each game is recorded with --plain --mute --record and
# replayed with --plain --replay, and the replay's text must be the live
# game's byte for byte, with status 0 on both sides.
# Usage: random_replays.sh KAVREK GOLDEN_SCRIPTS COUNT [SEED]
set -uo pipefail
kavrek=$1
scripts=$2
count=$3
seed=${4:-${KAVREK_SEED:-$(date +%s)}}
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
echo "seed $seed ($count games; KAVREK_SEED=$seed gives them again)"
RANDOM=$seed

shopt -s nullglob
paths=("$scripts"/*.keys)
((${#paths[@]} > 5)) || {
  echo "FAIL: no scripts in $scripts" >&2
  exit 1
}
# Keys of every kind a keyboard gives, as a script writes them.
keys=(1 2 3 4 5 9 0 a A B b x ä ß ' ' '{Enter}' '{Esc}' '{Up}' '{Down}' '{Left}' '{Right}' '{Home}' '{End}'
  '{Backspace}' '{Del}' '{Ins}' '{Tab}' '{Shift+Tab}' '{Break}' '{Ctrl+C}' '{F1}' '{F2}' '{F10}' '{PgUp}' '{{' '}')

# One random script: a path of the story with keys put in, or keys alone.
makeScript() {
  local base=${paths[RANDOM % ${#paths[@]}]}
  local text
  text=$(cat "$base")
  local out="" i n
  if ((RANDOM % 8 == 0)); then
    text=""
  fi
  # Cut short somewhere (or not).
  if ((RANDOM % 3 == 0)) && ((${#text} > 0)); then
    text=${text:0:RANDOM % ${#text}}
  fi
  n=$((RANDOM % 6))
  for ((i = 0; i < n; i++)); do
    local at=$((${#text} > 0 ? RANDOM % (${#text} + 1) : 0))
    local burst="" j m=$((1 + RANDOM % 5))
    for ((j = 0; j < m; j++)); do burst+=${keys[RANDOM % ${#keys[@]}]}; done
    # A brace form is never cut in two.
    local before=${text:0:at}
    if [[ $before == *"{"* && ${before##*\{} != *"}"* ]]; then at=${#text}; fi
    text=${text:0:at}$burst${text:at}
  done
  # The race's presses, fast, sometimes.
  if ((RANDOM % 4 == 0)); then
    for ((i = RANDOM % 80; i > 0; i--)); do out+=AB; done
  fi
  printf '%s%s' "$text" "$out"
  ((RANDOM % 5 == 0)) && printf '\n{Break}\n'
  ((RANDOM % 2 == 0)) && printf '\n'
  return 0
}

failures=0
differ=0
raced=0
won=0
for ((g = 1; g <= count; g++)); do
  makeScript >"$work/keys"
  opts=(--plain --mute)
  ((RANDOM % 5 == 0)) && opts+=(--assist)
  status=0
  timeout 60 "$kavrek" "${opts[@]}" --record "$work/game.rec" <"$work/keys" >"$work/live.txt" 2>"$work/live.err" ||
    status=$?
  if ((status != 0)); then
    echo "FAIL: game $g (${opts[*]}): live status $status: $(cat "$work/live.err")" >&2
    cp "$work/keys" "$work/failed-$g.keys"
    failures=$((failures + 1))
    continue
  fi
  grep -q "Bild: Tankstelle" "$work/live.txt" && raced=$((raced + 1))
  grep -q "Thanks for playing" "$work/live.txt" && won=$((won + 1))
  status=0
  timeout 60 "$kavrek" --plain --replay "$work/game.rec" </dev/null >"$work/replay.txt" 2>"$work/replay.err" ||
    status=$?
  if ((status != 0)) || ! cmp -s "$work/live.txt" "$work/replay.txt"; then
    differ=$((differ + 1))
    if ((differ <= 3)); then
      echo "FAIL: game $g (${opts[*]}) replays with status $status: $(cat "$work/replay.err")" >&2
      echo "--- its keys:" >&2
      cat -A "$work/keys" | head -c 2000 >&2
      echo >&2
      diff "$work/live.txt" "$work/replay.txt" | head -20 >&2
    fi
  fi
done
echo "$count random games recorded and replayed ($raced came to the race, $won won):" \
  "$differ replayed otherwise, $failures failed live"
((differ == 0 && failures == 0))
