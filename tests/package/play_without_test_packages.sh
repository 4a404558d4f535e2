#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/play as on a machine without the test-only packages: their own
# files are hidden (without_packages.sh; what they pulled in stays), and
# scripts/play builds the game from a fresh clone of the current commit and
# runs it with --version; then it answers a wrong option in German in a
# German locale (its translations are built too), and cmake --install of
# that build puts everything in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
mapfile -t hidden < <("$repo/scripts/deps" --list test-only)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q "$repo" "$tmp/kavrek"
git -C "$tmp/kavrek" checkout -q --detach "$commit"
if [[ -n $(git -C "$repo" status --porcelain --untracked-files=no) ]]; then
  echo "note: this checks commit ${commit:0:12}; changes not committed are not part of it"
fi

echo "scripts/play in a clone of ${commit:0:12}, without: ${hidden[*]}"
status=0
"$here/without_packages.sh" "${hidden[@]}" -- bash -c '
  set -u
  cd "$1"
  # The hiding must work, or this check proves nothing.
  if pkg-config --exists vterm || [[ -s /usr/include/gtest/gtest.h ]]; then
    echo "FAIL: the test packages are still visible"
    exit 1
  fi
  ./scripts/play --version >"$2/out" 2>"$2/err" || exit
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 ./scripts/play --bogus >"$2/de" 2>&1
  cmake --install build-play --prefix "$2/installed" >"$2/install" 2>&1 || { cat "$2/install" >>"$2/err"; exit 1; }
' bash "$tmp/kavrek" "$tmp" || status=$?
if ((status == 77)); then
  echo "skipped: no private mount namespace here, so the test packages cannot be hidden"
  exit 0
fi
if ((status != 0)) || ! grep -qx "kavrek [0-9.]*" "$tmp/out"; then
  echo "FAIL: scripts/play did not build and start the game (status $status)"
  sed 's/^/  out: /' "$tmp/out" 2>/dev/null || true
  tail -n 40 "$tmp/err" 2>/dev/null | sed 's/^/  err: /' || true
  exit 1
fi
if ! grep -q "unbekannte Option" "$tmp/de"; then
  echo "FAIL: scripts/play does not answer in German in a German locale"
  sed 's/^/  said: /' "$tmp/de"
  exit 1
fi
if [[ ! -s $tmp/installed/share/locale/de/LC_MESSAGES/kavrek.mo ]]; then
  echo "FAIL: cmake --install of scripts/play's build left out the German messages"
  exit 1
fi
echo "ok: scripts/play builds and runs the game without the test packages: $(cat "$tmp/out")"
echo "ok: it answers in the player's language, and its build installs"
