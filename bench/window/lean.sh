#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game in a window at its title menu: peak memory, threads, the
# game thread's wake-ups per second, and how soon the window is there.
# Run it in an X server: bench/window/run.sh bench/window/lean.sh build/kavrek [SECONDS]
set -euo pipefail
kavrek=$1
seconds=${2:-5}
command -v xdotool >/dev/null || { echo "needs xdotool"; exit 1; }
field() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$2/status"; }

start=$(date +%s%N)
"$kavrek" --window --mute &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wid=$(timeout 20 xdotool search --sync --name '^Kavrek' | head -1)
up=$(( ($(date +%s%N) - start) / 1000000 ))
sleep 1
s0=$(field voluntary_ctxt_switches "$pid")
sleep "$seconds"
s1=$(field voluntary_ctxt_switches "$pid")
printf 'window titled Kavrek after %d ms (xdotool polling included)\n' "$up"
printf 'title menu: peak %s kB resident, now %s kB, %s threads, %s wake-ups/s of the game thread\n' \
  "$(field VmHWM "$pid")" "$(field VmRSS "$pid")" "$(field Threads "$pid")" \
  "$(awk -v a="$s0" -v b="$s1" -v s="$seconds" 'BEGIN { printf "%.1f", (b - a) / s }')"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Down Down Return
status=0
wait "$pid" || status=$?
trap - EXIT
echo "exit status $status"
