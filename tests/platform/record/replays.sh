#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game's --record and --replay from the command line: recordings
# of real-time play replay to their transcripts byte for byte; recordings
# that cannot be replayed are refused at once with a message, and ones that
# do not fit the game end the replay with one (status 1), never hanging; a
# recording is never written through a symbolic link or to a FIFO nobody
# reads, and a failure to write it is said at the end (status 1).
# Usage: replays.sh KAVREK GOLDEN_DIR
set -uo pipefail
kavrek=$1
golden=$2
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the game with a time limit; sets $status, $out and $err.
play() {
  local input=$1
  shift
  status=0
  timeout 60 "$kavrek" "$@" <"$input" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
expect() {  # expect STATUS TEXT-IN-STDERR WHAT
  if [[ $status -ne $1 ]]; then
    fail "$3: status $status, expected $1 ($err)"
  elif [[ -n $2 && $err != *"$2"* ]]; then
    fail "$3: stderr does not say \"$2\": $err"
  fi
}

scripts_dir=$(cd "$(dirname "$0")/../plain/golden" && pwd)

# Recordings of real-time play: the replay tells the game as it went.
shopt -s nullglob
recordings=("$golden"/*.rec)
((${#recordings[@]} >= 2)) || fail "no recordings of real-time play in $golden"
for rec in "${recordings[@]}"; do
  play /dev/null --plain --replay "$rec" --transcript "$work/beside.txt"
  expect 0 "" "$(basename "$rec")"
  cmp -s "$work/out" "${rec%.rec}.txt" || fail "$(basename "$rec"): the replay differs from its transcript"
  cmp -s "$work/beside.txt" "${rec%.rec}.txt" || fail "$(basename "$rec"): the replay's transcript differs"
done

# Scripted games, recorded and replayed: the replay writes what the live
# game wrote, byte for byte. Among them keys that many waits take within
# one tick of the clock ({Break} after the story's first reply), and a
# game whose input ends in a wait, so that it ends as a gone display does.
rows=(
  'many waits in one tick|\n1\n\n{Break}\n'
  'input ending in a wait|\n1\n4'
  'type-ahead into the tune|\n1\n  xyz {Enter}{Down}{Down}\n'
)
for row in "${rows[@]}"; do
  IFS='|' read -r what keys <<<"$row"
  printf '%b' "$keys" >"$work/row.keys"
  play "$work/row.keys" --plain --mute --record "$work/row.rec"
  expect 0 "" "$what: played"
  cp "$work/out" "$work/row-live.txt"
  play /dev/null --plain --replay "$work/row.rec"
  expect 0 "" "$what: replayed"
  cmp -s "$work/out" "$work/row-live.txt" || fail "$what: the replay writes otherwise: $(diff "$work/row-live.txt" "$work/out" | head -5)"
done

# Damaged recordings of a won game: each is refused or stopped with its
# reason, status 1, and never replays as another game.
play "$scripts_dir/win.keys" --plain --mute --record "$work/won.rec"
expect 0 "" "recording a won game"
lines=$(wc -l <"$work/won.rec")
middle=$(grep -n '^[0-9]* [0-9]* [1-9]$' "$work/won.rec" | sed -n 3p | cut -d: -f1)
damage=(
  "duplicated line|sed '$((lines / 2))p'|the wait or the tick goes back"
  "changed end|sed 's/^end [0-9]* [0-9]*/end 99999 999999/'|the game went another way at tick"
  "changed end digest|sed 's/^\\(end .* \\)[0-9a-f]*$/\\100000000/'|it ended on another screen"
  "changed start|awk '/^start /{print \"start \" \$2 + 1; next} {print}'|the game went another way at tick 0"
  "start past the day|sed 's/^start .*/start 1573040/'|expected the clock at the start"
  "layout 01|sed 's/^kavrek recording 2$/kavrek recording 02/'|no layout number"
  "short version|sed 's/^version .*/version 1.0/'|expected the version"
  "key changed in the middle|sed '${middle}s/[1-9]$/9/'|the game went another way at tick"
  "a check changed|sed '0,/^= /s/^\\(= .* \\)[0-9a-f]*$/\\100000000/'|the game went another way at tick"
)
for d in "${damage[@]}"; do
  IFS='|' read -r what edit says <<<"$d"
  eval "$edit" <"$work/won.rec" >"$work/damaged.rec"
  cmp -s "$work/damaged.rec" "$work/won.rec" && fail "$what: the edit changed nothing"
  play /dev/null --plain --replay "$work/damaged.rec"
  expect 1 "$says" "$what"
done

# A game recorded from a script, and its recording made to misfit.
printf '\n1\n  {Down}{Down}\n' >"$work/keys"
play "$work/keys" --plain --mute --record "$work/game.rec"
expect 0 "" "recording a scripted game"
grep -q '^end ' "$work/game.rec" || fail "the recording has no end: $(cat "$work/game.rec")"
play /dev/null --plain --replay "$work/game.rec"
expect 0 "" "replaying it"

# The race's help changes the game: the recording says it was on, and the
# replay has it on too (here the help wins a race the keys alone would not).
scripts=$(cd "$(dirname "$0")/../plain/golden" && pwd)
head -c 400 "$scripts/win.keys" >"$work/few.keys"
play "$work/few.keys" --plain --mute --assist --record "$work/assist.rec" --transcript "$work/assist.txt"
expect 0 "" "recording with --assist"
grep -qx assist "$work/assist.rec" || fail "the recording does not say the help was on"
play /dev/null --plain --replay "$work/assist.rec"
expect 0 "" "replaying with the help"
cmp -s "$work/out" "$work/assist.txt" || fail "the replay with the help tells another game"

# A game in English: the recording names its language, and the replay plays
# it in English whatever it is given (a replay is the game as it went).
play "$scripts/win.keys" --plain --mute --lang en --record "$work/english.rec" --transcript "$work/english.txt"
expect 0 "" "recording a game in English"
grep -qx "language en" "$work/english.rec" || fail "the recording does not name its language: $(head -5 "$work/english.rec")"
grep -q "^language" "$work/game.rec" && fail "a German game's recording names a language"
for given in "" "--lang de" "--lang en"; do
  # shellcheck disable=SC2086
  play /dev/null --plain --replay "$work/english.rec" $given
  expect 0 "" "replaying the English game ${given:-as it is}"
  # (The program's own notices, [kavrek: ...], follow --lang; the game does not.)
  cmp -s <(grep -v '^\[kavrek:' "$work/out") <(grep -v '^\[kavrek:' "$work/english.txt") ||
    fail "the English game replays as another (${given:-as it is})"
  grep -q "^\[Picture: petrol station\]" "$work/out" || fail "the English game's replay is not in English"
done
sed 's/^language en$/language fr/' "$work/english.rec" >"$work/french.rec"
play /dev/null --plain --replay "$work/french.rec"
expect 1 "a language this kavrek does not have: 'fr'" "a recording in a language the game lacks"
[[ -z $out ]] || fail "a recording in a language the game lacks played: $out"

# In a window, at the recorded pace: the same text as the plain replay's.
# (In a window only where an X server can actually be started: a package
# build has none.)
if command -v xvfb-run >/dev/null && timeout 30 xvfb-run -a true >/dev/null 2>&1; then
  play /dev/null --plain --replay "$work/game.rec"
  cp "$work/out" "$work/plain.txt"
  status=0
  # (SDL's D-Bus keeps a little memory to the end: no leak check there.)
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 60 xvfb-run -a "$kavrek" --window --mute --replay "$work/game.rec" --transcript "$work/window.txt" \
    >/dev/null 2>"$work/err" || status=$?
  err=$(cat "$work/err")
  expect 0 "" "replaying it in a window"
  cmp -s "$work/window.txt" "$work/plain.txt" || fail "the window's replay tells another game than the plain one"
fi

# Cut short: the game waits for a key the recording does not have.
head -n 6 "$work/game.rec" >"$work/short.rec"
play /dev/null --plain --replay "$work/short.rec"
expect 1 "the replay does not fit the game: the game waits for a key at tick" "a recording cut short"
# Keys left over when the game has ended: one line of them, or two, counted
# in the plural rules of English and German.
awk '/^end /{print $2 + 1 " " $3 + 100 " 1{Enter}"; print "end " $2 + 1 " " $3 + 100 " " $4 " " $5; next} {print}' \
  "$work/game.rec" >"$work/more1.rec"
awk '/^end /{print $2 + 1 " " $3 + 100 " 1"; print $2 + 2 " " $3 + 120 " {Enter}"; print "end " $2 + 2 " " $3 + 120 " " $4 " " $5; next} {print}' \
  "$work/game.rec" >"$work/more2.rec"
# lines left|locale|what stderr says
cases=(
  "1|C.UTF-8|with 1 line of keys of the recording left"
  "2|C.UTF-8|with 2 lines of keys of the recording left"
  "1|de_DE.UTF-8|und 1 Zeile mit Tasten der Aufzeichnung blieb übrig"
  "2|de_DE.UTF-8|und 2 Zeilen mit Tasten der Aufzeichnung blieben übrig"
)
for case in "${cases[@]}"; do
  IFS='|' read -r lines locale said <<<"$case"
  if [[ $locale == de_* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "note: no de_DE.UTF-8 locale here: the German plural is not tried"
    continue
  fi
  LANGUAGE="" LC_ALL=$locale play /dev/null --plain --replay "$work/more$lines.rec"
  expect 1 "$said" "$lines line(s) of keys after the game's end, $locale"
done
# The title menu never waits for a key: without its last keys the replay
# still ends, ten seconds of the game's time after the recording does.
last=$(grep -n '^[0-9]* [0-9]* ' "$work/game.rec" | tail -n 1 | cut -d: -f1)
head -n $((last - 1)) "$work/game.rec" >"$work/idle.rec"  # without the menu's Enter and what follows
play /dev/null --plain --replay "$work/idle.rec"
expect 1 "the game goes on past the end of the recording" "the title menu after the last key"

# Refused before the game starts: nothing on standard output.
cases=(
  "missing|$work/none.rec|cannot read the key recording"
  "directory|$work|not a regular file"
  "script|$work/keys|no recording of kavrek"
)
sed 's/^kavrek recording [0-9]*$/kavrek recording 7/' "$work/game.rec" >"$work/layout.rec"
cases+=("newer layout|$work/layout.rec|layout 7; this kavrek reads layouts 1 and 2")
sed 's/^version .*/version 0.9.1/' "$work/game.rec" >"$work/old.rec"
cases+=("other version|$work/old.rec|made by kavrek 0.9.1, which plays differently")
sed 's/^\([0-9]* [0-9]* \)1$/\1{Nope}/' "$work/game.rec" >"$work/broken.rec"
cases+=("unknown key|$work/broken.rec|no key is called {Nope}")
mkfifo "$work/fifo"
cases+=("FIFO|$work/fifo|not a regular file")
for c in "${cases[@]}"; do
  IFS='|' read -r what file says <<<"$c"
  play /dev/null --plain --replay "$file"
  expect 1 "$says" "$what"
  [[ -z $out ]] || fail "$what: the game started"
done

# Writing a recording: the same care as for a transcript.
ln -s "$work/target" "$work/link"
play "$work/keys" --plain --mute --record "$work/link"
expect 1 "will not write the key recording through the symbolic link" "--record to a symbolic link"
[[ ! -e $work/target ]] || fail "the link was followed"
play "$work/keys" --plain --mute --record "$work/fifo"
expect 1 "nobody reads the FIFO" "--record to a FIFO nobody reads"
if [[ -w /dev/full ]]; then
  play "$work/keys" --plain --mute --record /dev/full
  expect 1 "the key recording is incomplete: No space left on device" "--record to a full disk"
fi
play "$work/keys" --plain --record "$work/a" --replay "$work/game.rec"
expect 2 "--record and --replay cannot be used together" "--record with --replay"
play "$work/keys" --plain --wav "$work/w.wav" --replay "$work/game.rec"
expect 2 "a replay in plain text is silent" "--wav with a plain replay"
play "$work/keys" --plain --replay
expect 2 "--replay needs a file name" "--replay alone"

if ((failures)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "all replays as expected"
