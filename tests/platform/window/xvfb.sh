# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# (Sourced, not run: $work comes from the test and xvfb_pid goes back to it.)
# shellcheck disable=SC2034,SC2154
# Sourced by the window's X server tests: starts Xvfb on a free display in
# the test's folder $work, keeps its pid in xvfb_pid (for the test's clean-up)
# and exports DISPLAY; ends the test when the server does not start.
# Usage: start_xvfb WIDTHxHEIGHTxDEPTH
start_xvfb() {
  # A free display: Xvfb picks it and tells us.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
}
