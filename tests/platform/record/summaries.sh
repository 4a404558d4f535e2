#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# kavrek --replay FILE --summary: the golden recordings of real-time play
# and recordings of scripted games, each summed up as the game went (its
# losses, its ending, the time played, a race's time left and presses),
# status 0; a recording that does not fit the game still says how far it
# went, with status 1; --summary without a replay, or in a window, refused.
# Usage: summaries.sh KAVREK GOLDEN_DIR SCRIPTS_DIR
set -uo pipefail
kavrek=$1
golden=$2
scripts=$3
work=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
export LANGUAGE="" LC_ALL=C.UTF-8

# summarise FILE: sets $status, $out and $err.
summarise() {
  status=0
  timeout 60 "$kavrek" --replay "$1" --summary </dev/null >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
ended() { echo "ending: $1"; }
won=$(ended "won: the tank was full in time, the escape ending reached")
timeout=$(ended "lost the refuelling race: the time ran out and the police came")
quit=$(ended "quit in the title menu")
gaveUp=$(ended "given up with Esc in the refuelling race")

# Recordings of real-time play, with their times to the tenth of a second.
declare -A expected=(
  [win]="$won
time played: 1 min 44.6 s
time left on the countdown: 14.9 s
999 presses in the race"
  [time-out]="$timeout
time played: 2 min 17.6 s
time left on the countdown: 0.0 s
6 presses in the race"
)
for name in "${!expected[@]}"; do
  summarise "$golden/$name.rec"
  [[ $status -eq 0 ]] || fail "$name.rec: status $status ($err)"
  [[ $out == "${expected[$name]}" ]] || fail "$name.rec: summed up as
$out
instead of
${expected[$name]}"
done

# Scripted games, recorded and summed up: script|what the summary says.
cases=(
  "lose-wrong-car|lost at: WrongCar
$quit
time played: 3.1 s"
  "lose-surrender-at-once|lost at: Surrender
$quit"
  "quit-refuelling-with-esc|$gaveUp"
  "info-then-quit|$quit
time played: 0.5 s"
  "input-ends-in-the-story|$(ended "left at the screen SideStreet: the window closed, the terminal hung up or the keys ran out")"
  "lose-time-out|$timeout"
)
for c in "${cases[@]}"; do
  script=${c%%|*}
  says=${c#*|}
  timeout 60 "$kavrek" --plain --mute --record "$work/$script.rec" <"$scripts/$script.keys" >/dev/null 2>&1 ||
    fail "$script: not recorded"
  summarise "$work/$script.rec"
  [[ $status -eq 0 ]] || fail "$script: status $status ($err)"
  [[ $out == "$says"* ]] || fail "$script: summed up as
$out
where it should begin
$says"
done
# Two games lost: both losses, in order.
printf '\n1\n  \n3\n1\n1\n  {Down}{Down}\n' >"$work/two.keys"
timeout 60 "$kavrek" --plain --mute --record "$work/two.rec" <"$work/two.keys" >/dev/null 2>&1
summarise "$work/two.rec"
[[ $out == "lost at: Surrender
lost at: RamRoadblock
ending: "* ]] || fail "two games lost: $out"

# Cut short: what it got to, and status 1 with the reason.
head -n 40 "$golden/win.rec" >"$work/short.rec"
summarise "$work/short.rec"
[[ $status -eq 1 ]] || fail "a recording cut short: status $status"
[[ $err == *"the replay does not fit the game"* ]] || fail "a recording cut short: stderr says $err"
[[ $out == *"ending: left at the screen "* ]] || fail "a recording cut short: summed up as $out"

# Refused: status 2, nothing played.
for args in "--summary" "--summary --window --replay $golden/win.rec"; do
  status=0
  # shellcheck disable=SC2086
  timeout 60 "$kavrek" $args </dev/null >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq 2 && ! -s $work/out ]] || fail "kavrek $args: status $status, $(cat "$work/out")"
  grep -q -- "--summary" "$work/err" || fail "kavrek $args: $(cat "$work/err")"
done

if ((failures)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "every summary as expected"
