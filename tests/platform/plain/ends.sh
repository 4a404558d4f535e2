#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks read "test && ok || fail": ok (or echo) only prints, so fail follows
# exactly when the test does not hold.
# shellcheck disable=SC2015
# The plain front end's ways out, through the built program: a closed output
# pipe, and transcripts that cannot be written or must not be followed.
# Usage: ends.sh KAVREK GOLDEN_DIR
set -uo pipefail
kavrek=$1
golden=$2
dir=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Nobody reads on after the first line: the game ends quietly, status 0.
"$kavrek" --plain --mute < "$golden/win.keys" 2> "$dir/err" | head -n 1 > /dev/null
status=${PIPESTATUS[0]}
[[ $status -eq 0 ]] || fail "closed output pipe: status $status"
[[ ! -s "$dir/err" ]] || fail "closed output pipe said: $(cat "$dir/err")"

# A transcript beside scripted play holds the same text as standard output.
"$kavrek" --plain --mute --transcript "$dir/t.txt" < "$golden/lose-run-to-station.keys" > "$dir/out.txt" ||
  fail "transcript beside --plain: status $?"
cmp -s "$dir/t.txt" "$dir/out.txt" || fail "the transcript differs from standard output"
cmp -s "$dir/t.txt" "$golden/lose-run-to-station.txt" || fail "the transcript differs from the stored one"

# The disk is full: the game is played to its end, then the failure is said.
"$kavrek" --plain --mute --transcript=/dev/full < "$golden/lose-run-to-station.keys" > /dev/null 2> "$dir/err"
status=$?
[[ $status -eq 1 ]] || fail "/dev/full: status $status"
grep -q "^kavrek: the transcript is incomplete: No space left on device$" "$dir/err" ||
  fail "/dev/full said: $(cat "$dir/err")"

# A symbolic link is not followed, and what it points to stays untouched.
echo precious > "$dir/target"
ln -s "$dir/target" "$dir/link"
"$kavrek" --plain --mute --transcript "$dir/link" < /dev/null > /dev/null 2> "$dir/err"
status=$?
[[ $status -eq 1 ]] || fail "symbolic link: status $status"
grep -q "symbolic link" "$dir/err" || fail "symbolic link said: $(cat "$dir/err")"
[[ $(cat "$dir/target") == precious ]] || fail "the link's target was written"

# A FIFO nobody reads does not hold up the start.
mkfifo "$dir/fifo"
timeout 5 "$kavrek" --plain --mute --transcript "$dir/fifo" < /dev/null > /dev/null 2> "$dir/err"
status=$?
[[ $status -eq 1 ]] || fail "FIFO without a reader: status $status"
grep -q "nobody reads" "$dir/err" || fail "FIFO said: $(cat "$dir/err")"

# A reader that holds the FIFO open but stops reading: once the pipe is full
# the transcript ends, the game plays on to its end, and the failure is said.
mkfifo "$dir/stalled"
exec 3<>"$dir/stalled"
{ for _ in $(seq 120); do printf '\n1\n  '; done; printf '{Down}{Down}\n'; } > "$dir/many.keys"
timeout 120 "$kavrek" --plain --mute --transcript "$dir/stalled" < "$dir/many.keys" > "$dir/out.txt" 2> "$dir/err"
status=$?
exec 3<&-
[[ $status -eq 1 ]] || fail "stalled FIFO reader: status $status"
[[ $(grep -c "Hochsicherheitsgefängnis" "$dir/out.txt") -eq 120 ]] || fail "stalled FIFO reader: the game did not play on"
grep -q "^kavrek: the transcript is incomplete: its reader stopped reading$" "$dir/err" ||
  fail "stalled FIFO reader said: $(cat "$dir/err")"

# A reader that is alive but slow (4 KB every 0.9 s) costs the game one
# second of waiting in all: the transcript then ends, the game plays on, and
# the transcript holds the game's text from the start up to where it ended.
# The reader opens the FIFO for reading only, so that once every writer has
# closed it its last read ends; it writes nothing to the test's own output,
# which the test runner waits on until every process holding it has gone.
mkfifo "$dir/slow"
exec 4<>"$dir/slow"
: > "$dir/got"
(
  exec 5< "$dir/slow" 4<&-
  while dd bs=4096 count=1 iflag=fullblock status=none <&5 >> "$dir/got"; do
    sleep 0.9
  done
) > /dev/null 2>&1 &
slow_reader=$!
{ for _ in $(seq 300); do printf '\n1\n  '; done; printf '{Down}{Down}\n'; } > "$dir/more.keys"
timeout 120 "$kavrek" --plain --mute --transcript "$dir/slow" < "$dir/more.keys" > "$dir/out.txt" 2> "$dir/err"
status=$?
kill "$slow_reader"
wait "$slow_reader" 2> /dev/null
exec 4<&-
[[ $status -eq 1 ]] || fail "slow FIFO reader: status $status"
[[ $(grep -c "Hochsicherheitsgefängnis" "$dir/out.txt") -eq 300 ]] || fail "slow FIFO reader: the game did not play on"
grep -q "^kavrek: the transcript is incomplete: its reader was too slow (the game waited for it as long as it may)$" "$dir/err" ||
  fail "slow FIFO reader said: $(cat "$dir/err")"
got=$(stat -c %s "$dir/got")
[[ $got -gt 0 ]] && cmp -s -n "$got" "$dir/got" "$dir/out.txt" || fail "slow FIFO reader: the transcript is not the game's text"

# A missing file name, and --plain with --window, are usage errors.
"$kavrek" --transcript > /dev/null 2> "$dir/err"
[[ $? -eq 2 ]] && grep -q "^kavrek: --transcript needs a file name$" "$dir/err" || fail "--transcript alone"
"$kavrek" --plain --window > /dev/null 2> "$dir/err"
[[ $? -eq 2 ]] && grep -q "cannot be used together" "$dir/err" || fail "--plain --window"
# Scripted play is silent: a recording of it is refused.
"$kavrek" --plain --wav "$dir/x.wav" < /dev/null > /dev/null 2> "$dir/err"
[[ $? -eq 2 ]] && [[ ! -e "$dir/x.wav" ]] || fail "--wav with scripted play"
echo ok
