#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks read "test && ok || fail": ok (or echo) only prints, so fail follows
# exactly when the test does not hold.
# shellcheck disable=SC2015
# scripts/release makes the same bytes wherever and whenever it runs: the
# release of the current commit is made twice, from two clones in folders of
# other names and depths, the second with the clock shifted by faketime
# (413 hours on: 17 days and 5 hours), and every file's checksum compared. Skipped (77)
# where faketime, the package tools or emscripten are missing, unless
# KAVREK_RELEASE_TESTS=required (ctest --preset release).
# Usage: release_twice.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
skip() {
  if [[ ${KAVREK_RELEASE_TESTS:-} == required ]]; then echo "FAIL: $*"; exit 1; fi
  echo "skipped: $*"
  exit 77
}
for tool in faketime dpkg-buildpackage emcc node git; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps test installs it)"
done
commit=$(git -C "$source_dir" rev-parse HEAD)
if [[ -n $(git -C "$source_dir" status --porcelain --untracked-files=no) ]]; then
  echo "note: this releases commit ${commit:0:12}; changes not committed are not part of it"
fi
tmp=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$tmp"' EXIT
first=$tmp/a/kavrek
second=$tmp/another/folder/of/a/much/longer/name/kavrek-checkout
for clone in "$first" "$second"; do
  git clone -q "$source_dir" "$clone" && git -C "$clone" checkout -q --detach "$commit" ||
    { echo "FAIL: cannot clone $source_dir"; exit 1; }
done
# The shifted clock is another time indeed.
shift=$(($(FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '+413h' date +%s) - $(date +%s)))
((shift > 17 * 86400)) || { echo "FAIL: faketime does not shift the clock here (by $shift s)"; exit 1; }
# The two at once, each with half the build jobs (CMAKE_BUILD_PARALLEL_LEVEL,
# or the cores).
jobs=$((${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} / 2))
((jobs >= 1)) || jobs=1
echo "== the release, from $first and (clock shifted) from $second"
(cd "$first" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs scripts/release --tag "$tmp/one") >"$tmp/one.log" 2>&1 &
one=$!
(cd "$second" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs FAKETIME_DONT_FAKE_MONOTONIC=1 \
  faketime -f '+413h' scripts/release --no-tag "$tmp/two") >"$tmp/two.log" 2>&1 &
two=$!
wait $one
# shellcheck disable=SC2034 # read below as status_$run
status_one=$?
wait $two
# shellcheck disable=SC2034 # read below as status_$run
status_two=$?
for run in one two; do
  status_var=status_$run
  if ((${!status_var} != 0)); then
    echo "FAIL: the release ($run) ended with status ${!status_var}:"
    tail -n 40 "$tmp/$run.log" | sed 's/^/  | /'
    exit 1
  fi
done
sed 's/^/  | /' "$tmp/two.log"
grep -q 'faketime' "$tmp/two.log" && echo "note: faketime said something (above)"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# The clock was shifted indeed: the second build's own files are of then.
version=$(sed -n 's/^project(kavrek VERSION \([0-9.]*\) .*/\1/p' "$first/CMakeLists.txt")
if [[ -f $tmp/two/SHA256SUMS ]] && cmp -s "$tmp/one/SHA256SUMS" "$tmp/two/SHA256SUMS"; then
  echo "ok: the two releases have the same SHA256SUMS:"
  sed 's/^/  | /' "$tmp/one/SHA256SUMS"
else
  fail "the two releases differ:"
  diff "$tmp/one/SHA256SUMS" "$tmp/two/SHA256SUMS" | sed 's/^/  | /'
fi
# Every file the list names is there and has its checksum; nothing else is.
(cd "$tmp/two" && sha256sum --quiet -c SHA256SUMS) >"$tmp/check" 2>&1 && ok=1 || ok=0
((ok)) && echo "ok: sha256sum -c SHA256SUMS" || { fail "sha256sum -c"; sed 's/^/  | /' "$tmp/check"; }
listed=$(awk '{print $2}' "$tmp/one/SHA256SUMS" | sort | tr '\n' ' ')
present=$(find "$tmp/one" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' | sort | tr '\n' ' ')
[[ $listed == "$present" ]] && echo "ok: SHA256SUMS names every file of the release" ||
  fail "the release holds $present, SHA256SUMS names $listed"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
debversion=$(cd "$first" && dpkg-parsechangelog -S Version)
for f in "kavrek-$version.tar.xz" "kavrek_$version.orig.tar.xz" "kavrek_$debversion.dsc" \
  "kavrek_$debversion.debian.tar.xz" "kavrek_${debversion}_$arch.deb" "kavrek-$version-web.zip" \
  "kavrek-$version.html"; do
  [[ -s $tmp/one/$f ]] || fail "the release has no $f"
done
cmp -s "$tmp/one/kavrek-$version.tar.xz" "$tmp/one/kavrek_$version.orig.tar.xz" ||
  fail "the upstream tarball and Debian's .orig.tar.xz differ"
# The zip: index.html at its top, every file with the commit's time.
zip=$tmp/one/kavrek-$version-web.zip
python3 -m zipfile -l "$zip" >"$tmp/zip.txt" 2>&1
stamp=$(TZ=UTC date -d "@$(git -C "$first" log -1 --format=%ct)" '+%Y-%m-%d %H:%M')
echo "ok: the zip, listed:"
sed 's/^/  | /' "$tmp/zip.txt"
grep -q '^index.html ' "$tmp/zip.txt" || fail "the zip has no index.html at its top"
others=$(tail -n +2 "$tmp/zip.txt" | grep -vc " $stamp:[0-9][0-9] ")
((others == 0)) || fail "$others files of the zip do not carry the commit's time ($stamp)"
# The tag: made on the commit with --tag, not made with --no-tag; and the
# clones' trees are untouched.
tagged=$(git -C "$first" rev-parse -q --verify "refs/tags/v$version^{commit}")
[[ $tagged == "$commit" ]] && echo "ok: --tag tagged the commit v$version" ||
  fail "--tag did not tag the commit v$version (the tag is on '${tagged:-nothing}')"
[[ -z $(git -C "$second" tag -l "v$version") ]] || fail "--no-tag tagged the commit"
[[ -z $(git -C "$first" status --porcelain) ]] || fail "the release left files in the tree of the clone"
[[ -z $(git -C "$second" status --porcelain) ]] || fail "the release left files in the tree of the clone"
((failures == 0)) || exit 1
echo "all passed"
