#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a window program (bench_window, window_shot) in a private Xvfb.
# Usage: bench/window/run.sh PROGRAM [ARGS...]
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
DISPLAY=":$(head -1 "$work/display")" "$@"
