#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The browser tests as one CTest test (label "browser"): the page of the
# browser build (scripts/web --build) played in Debian's headless Chromium,
# and in Firefox ESR and WebKitGTK (engines.test.js), with the npm packages
# the lockfile names (npm ci in tests/web). Without them the test is
# skipped, unless KAVREK_BROWSER_TESTS=required (the "browser" test preset,
# which scripts/test runs): then it fails, and so does a missing engine.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site=${KAVREK_SITE:-$root/build-web/site}
missing=""
[[ -f "$site/index.html" ]] || missing="the browser build ($site; scripts/web --build)"
[[ -d "$here/node_modules/playwright-core" && -d "$here/node_modules/puppeteer-core" ]] || missing="${missing:+$missing, }the npm packages (npm ci in tests/web)"
command -v chromium > /dev/null || missing="${missing:+$missing, }Debian's chromium"
if [[ -n "$missing" ]]; then
  echo "missing: $missing"
  [[ "${KAVREK_BROWSER_TESTS:-}" == required ]] && exit 1
  exit 77
fi
cd "$here" || exit 1
# All test files at once, where this node can be told so (older releases of
# node 18 and 20 lack the flag and run them at their default).
concurrency=()
node --test-concurrency=4 -e '' 2> /dev/null && concurrency=(--test-concurrency=4)
exec node --test "${concurrency[@]}"
