#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks read "test && ok || fail": ok (or echo) only prints, so fail follows
# exactly when the test does not hold.
# shellcheck disable=SC2015
# The Debian package, built as a packager would build it: the upstream
# tarball made from a fresh clone of the current commit (scripts/orig-tarball),
# the source package built from it in the 3.0 (quilt) format, unpacked again
# with dpkg-source -x and the binary package built from that twice: with
# DEB_BUILD_OPTIONS=nocheck and every test-only package hidden (the game alone
# needs none of them, and no test is built), then with the hermetic tests run,
# every test-only package hidden but those Build-Depends names for them; lintian
# on both (errors fail); the .deb unpacked into a temporary folder (nothing is
# installed): what it must hold, the desktop entry, metadata (with its
# languages and content rating) and manual page validated, the package's own
# tests (debian/tests) run against the unpacked game, and the game run once
# in a window with console-data hidden.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
id=io.github.kavrek.kavrek

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
ok() { echo "ok: $1"; }
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# name, command...: runs the command; what it says is shown if it fails.
check() {
  local name=$1
  shift
  if "$@" >"$tmp/check.out" 2>&1; then
    ok "$name"
  else
    fail "$name"
    sed 's/^/  | /' "$tmp/check.out"
  fi
}

git clone -q "$repo" "$tmp/src/kavrek" && git -C "$tmp/src/kavrek" checkout -q --detach "$commit" || {
  echo "FAIL: cannot clone $repo at $commit"
  exit 1
}
if [[ -n $(git -C "$repo" status --porcelain --untracked-files=no) ]]; then
  echo "note: this checks commit ${commit:0:12}; changes not committed are not part of it"
fi
version=$(cd "$tmp/src/kavrek" && dpkg-parsechangelog -S Version)
upstream=${version%-*}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$tmp/pkg/kavrek_${version}_$arch.deb

echo "== the upstream tarball and the source package"
orig=$("$tmp/src/kavrek/scripts/orig-tarball" "$tmp/src" "$commit") || { echo "FAIL: scripts/orig-tarball"; exit 1; }
ok "upstream tarball $(basename "$orig") ($(stat -c %s "$orig") bytes)"
# (into a folder that is not there yet: the script makes it)
again=$("$tmp/src/kavrek/scripts/orig-tarball" "$tmp/again/deeper" "$commit")
cmp -s "$orig" "$again" && ok "the same commit gives the same tarball" || fail "two tarballs of one commit differ"
(cd "$tmp/src" && tar xf "$orig" && dpkg-source -b "kavrek-$upstream" >"$tmp/source.log" 2>&1) ||
  { echo "FAIL: dpkg-source -b"; sed 's/^/  | /' "$tmp/source.log"; exit 1; }
dsc=$tmp/src/kavrek_$version.dsc
grep -qx 'Format: 3.0 (quilt)' "$dsc" && ok "the source package is 3.0 (quilt)" ||
  fail "the source package's format is $(sed -n 's/^Format: //p' "$dsc"), not 3.0 (quilt)"
[[ -f $tmp/src/kavrek_$version.debian.tar.xz ]] && ok "debian/ travels as kavrek_$version.debian.tar.xz" ||
  fail "no kavrek_$version.debian.tar.xz beside the .dsc"
mkdir "$tmp/pkg"
(cd "$tmp/pkg" && dpkg-source -x "$dsc" "kavrek-$upstream" >"$tmp/extract.log" 2>&1) ||
  { echo "FAIL: dpkg-source -x"; sed 's/^/  | /' "$tmp/extract.log"; exit 1; }
unpacked=$tmp/pkg/kavrek-$upstream

# What the package build leaves in the tree is what .gitignore names: the
# tree is tracked (from outside it) before the build and compared after it.
track=(git --git-dir="$tmp/tree.git" --work-tree="$unpacked")
"${track[@]}" init -q && "${track[@]}" add -A &&
  "${track[@]}" -c user.name=check -c user.email=check@localhost commit -qm tree ||
  { echo "FAIL: cannot track the unpacked source"; exit 1; }

# The packages a build may see: those the source package's Build-Depends
# name (with <!nocheck>, those its tests need), and debhelper with the
# manual-page tools it uses. Every other test-only package is hidden.
mapfile -t build_deps < <(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/{s/^Build-Depends://;/^[A-Z][A-Za-z-]*:/d;p}' \
  "$unpacked/debian/control" | tr ',' '\n' | sed -n 's/^[[:space:]]*\([a-z0-9][a-z0-9.+-]*\).*/\1/p')
mapfile -t test_deps < <(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/{s/^Build-Depends://;/^[A-Z][A-Za-z-]*:/d;p}' \
  "$unpacked/debian/control" | tr ',' '\n' | grep '<!nocheck>' | sed -n 's/^[[:space:]]*\([a-z0-9][a-z0-9.+-]*\).*/\1/p')
keep=$(printf '%s|' debhelper man-db groff-base "${build_deps[@]}")
mapfile -t hidden < <("$repo/scripts/deps" --list test-only | grep -vxE "${keep%|}")
mapfile -t hidden_nocheck < <("$repo/scripts/deps" --list test-only | grep -vxE 'debhelper|man-db|groff-base')
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# options, log, packages to hide...: builds the binary package in the
# unpacked source with DEB_BUILD_OPTIONS (and the same build profiles);
# the status is dpkg-buildpackage's.
package_build() {
  local options=$1 log=$2
  shift 2
  local build=(bash -c 'cd "$1" && DEB_BUILD_OPTIONS="$2" DEB_BUILD_PROFILES="${2//parallel=*/}" \
    dpkg-buildpackage -b -us -uc >"$3" 2>&1' bash "$unpacked" "$options" "$log")
  "$here/without_packages.sh" "$@" -- "${build[@]}"
  local status=$?
  if ((status == 77)); then
    echo "note: no private mount namespace here: building with the test packages in sight"
    "${build[@]}"
    status=$?
  fi
  return "$status"
}
# The hermetic tests' summary in a build log ("100% tests passed, 0 tests
# failed out of N"), or nothing.
tests_summary() { grep -E '^[0-9]+% tests passed' "$1" | tail -n 1; }

echo "== dpkg-buildpackage -b -us -uc with DEB_BUILD_OPTIONS=nocheck, without: ${hidden_nocheck[*]}"
package_build "nocheck parallel=$jobs" "$tmp/build-nocheck.log" "${hidden_nocheck[@]}"
status=$?
if ((status != 0)) || [[ ! -f $deb ]]; then
  fail "the package did not build with nocheck (status $status); the end of the log:"
  tail -n 40 "$tmp/build-nocheck.log" | sed 's/^/  | /'
elif [[ -n $(tests_summary "$tmp/build-nocheck.log") ]] || grep -q 'BUILD_TESTING=ON' "$tmp/build-nocheck.log"; then
  fail "nocheck built or ran the tests: $(tests_summary "$tmp/build-nocheck.log")"
else
  ok "with nocheck the game builds without any test-only package, and no test is built or run"
fi
rm -f "$deb"

echo "== dpkg-buildpackage -b -us -uc, without: ${hidden[*]} (the tests need: ${test_deps[*]})"
package_build "parallel=$jobs" "$tmp/build.log" "${hidden[@]}"
status=$?
if ((status != 0)) || [[ ! -f $deb ]]; then
  echo "FAIL: the package did not build (status $status); the end of the log:"
  tail -n 40 "$tmp/build.log" | sed 's/^/  | /'
  exit 1
fi
summary=$(tests_summary "$tmp/build.log")
if [[ $summary == "100% tests passed, 0 tests failed out of "* ]]; then
  ok "the package build ran the hermetic tests: $summary"
else
  fail "the package build ran no hermetic tests, or not all passed: '${summary:-no summary}'"
fi
ok "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
if grep -nE '(warning|error):' "$tmp/build.log" | grep -v 'dpkg-' | grep -v '^[0-9]*: *[0-9]*/[0-9]* Test' >"$tmp/warnings"; then
  fail "the compiler has warnings in the package build"
  sed 's/^/  | /' "$tmp/warnings"
fi

left=$("${track[@]}" status --porcelain)
[[ -z $left ]] && ok "the tree is as it was after the package build (what it leaves is ignored)" ||
  { fail "the package build leaves files in the tree that .gitignore does not name:"; while IFS= read -r line; do echo "  | $line"; done <<<"$left"; }

echo "== lintian"
# Every tag lintian has, to the pedantic ones and the experimental: only the
# ones the README names (Debian source package), each with its reason there.
expected_tags=(no-debian-changes initial-upload-closes-no-bugs)
for tag in "${expected_tags[@]}"; do
  grep -q "\`$tag\`" "$repo/README.md" || fail "the README does not explain lintian's $tag"
done
for what in "$dsc" "$tmp/pkg/kavrek_${version}_${arch}.changes"; do
  lintian -I -E --pedantic "$what" >"$tmp/lintian" 2>&1
  status=$?
  grep -v 'running with root privileges' "$tmp/lintian" | sed 's/^/  | /'
  unexpected=$(sed -nE 's/^[A-Z]: [^:]+: ([^ ]+).*/\1/p' "$tmp/lintian" | sort -u | grep -vxF -f <(printf '%s\n' "${expected_tags[@]}"))
  if ((status == 0)) && [[ -z $unexpected ]]; then ok "lintian -I -E --pedantic on $(basename "$what"): only the tags the README explains"; else
    fail "lintian on $(basename "$what") (status $status): ${unexpected//$'\n'/ }"
  fi
done

echo "== what the package holds"
root=$tmp/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
expected=(
  usr/games/kavrek
  usr/share/man/man6/kavrek.6.gz
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/doc/kavrek/copyright
  usr/share/doc/kavrek/README.md
  usr/share/doc/kavrek/terminal.md
  usr/share/locale/de/LC_MESSAGES/kavrek.mo
)
# Every icon the source has, in the hicolor theme.
while IFS= read -r icon; do
  expected+=("usr/share/icons/${icon#data/icons/}")
done < <(cd "$unpacked" && find data/icons/hicolor -type f \( -name '*.png' -o -name '*.svg' \) | sort)
missing=()
for f in "${expected[@]}"; do
  [[ -f $root/$f ]] || missing+=("$f")
done
if ((${#missing[@]})); then fail "the package lacks: ${missing[*]}"; else ok "it holds the game, manual page, desktop entry, metadata, copyright and ${#expected[@]} files in all"; fi
# The licence is in the copyright file; the upstream copy stays out.
[[ ! -e $root/usr/share/doc/kavrek/LICENSE ]] && ok "no second copy of the licence beside the copyright file" ||
  fail "the package holds usr/share/doc/kavrek/LICENSE beside its copyright file"
[[ -x $root/usr/games/kavrek ]] && ok "the game is executable" || fail "usr/games/kavrek is not executable"

desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
check "desktop-file-validate" desktop-file-validate "$desktop"
# Pedantically: nothing but Debian 12's appstreamcli (0.16) not knowing
# AppStream 1.0's <developer> yet (an info, "unknown-tag developer").
appstreamcli validate --pedantic --no-net "$metainfo" >"$tmp/appstream" 2>&1
status=$?
if ((status == 0)) && ! grep -E '^[EWP]:|^I:' "$tmp/appstream" | grep -qv 'unknown-tag developer'; then
  ok "appstreamcli validate --pedantic --no-net"
else
  fail "appstreamcli validate --pedantic (status $status)"
  sed 's/^/  | /' "$tmp/appstream"
fi
# What a distribution's catalog makes of it (appstreamcli compose): the
# developer named, and German at the share the metadata gives.
if appstreamcli compose --no-net --origin kavrek --result-root="$tmp/compose" --prefix=/usr "$root" \
  >"$tmp/compose.log" 2>&1; then
  catalog=$(zcat "$tmp/compose/usr/share/swcatalog/xml/kavrek.xml.gz" | tr -s ' \n' ' ')
  said=$(sed -n 's|.*<lang percentage="\([0-9]*\)">de</lang>.*|\1|p' "$metainfo")
  [[ $catalog == *"<lang percentage=\"$said\">de</lang>"* && -n $said ]] &&
    ok "the composed catalog has German at $said %" || fail "the composed catalog does not have German at '$said' %"
  [[ $catalog == *"The Kavrek developers"* ]] && ok "the composed catalog names the developer" ||
    fail "the composed catalog names no developer"
else
  fail "appstreamcli compose"
  sed 's/^/  | /' "$tmp/compose.log"
fi
built_using=$(dpkg-deb -f "$deb" Built-Using)
font_package=$(dpkg-query -f '${source:Package} (= ${source:Version})' -W console-data 2>/dev/null)
[[ -n $built_using && $built_using == "$font_package" ]] && ok "Built-Using: $built_using (the window's font)" ||
  fail "Built-Using is '$built_using', the font was built in from $font_package"
# The game is German, and its content is rated (an empty rating says "unknown").
tr -s ' \n' ' ' <"$metainfo" | grep -q '<languages> <lang percentage="[0-9]*">de</lang> </languages>' &&
  ok "the metadata says the game is German" || fail "the metadata's <languages> do not say de"
rated=$(grep -c '<content_attribute id="[a-z-]*">\(mild\|moderate\|intense\)</content_attribute>' "$metainfo")
grep -q '<content_attribute id="violence-realistic">mild</content_attribute>' "$metainfo" &&
  ok "the content rating has $rated attributes, the gunshots among them" ||
  fail "the content rating does not rate the gunshots (violence-realistic)"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] && ok "the desktop entry's icon ($icon) is in the package" ||
  fail "the desktop entry names icon '$icon', which the package does not hold"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" &&
  ok "the metadata launches the desktop entry" || fail "the metadata does not name $id.desktop as its launchable"
grep -qx 'Exec=kavrek --window' "$desktop" && ok "the desktop entry starts the window" ||
  fail "the desktop entry does not run 'kavrek --window'"

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/kavrek.6.gz" >"$tmp/man.txt" 2>"$tmp/man.err"
if [[ $? -eq 0 && ! -s $tmp/man.err ]] && grep -q '^NAME' "$tmp/man.txt"; then
  ok "man renders kavrek(6) without warnings"
else
  fail "man kavrek(6) has warnings"
  sed 's/^/  | /' "$tmp/man.err"
fi
for section in SYNOPSIS OPTIONS KEYS ENVIRONMENT FILES 'EXIT STATUS'; do
  grep -qx "$section" "$tmp/man.txt" || fail "the manual page has no $section section"
done
for word in KAVREK_ASPECT KAVREK_SCALE KAVREK_FONT --mute --wav --window --help --version; do
  grep -q -- "$word" "$tmp/man.txt" || fail "the manual page does not mention $word"
done

echo "== the package's own tests (debian/tests), against the unpacked game"
# What autopkgtest does on a test bed with the package installed, here with
# the unpacked game first on PATH: each test of debian/tests/control runs in
# the source tree.
mapfile -t autopkgtests < <(sed -n 's/^Tests:[[:space:]]*//p' "$unpacked/debian/tests/control" | tr -s ', ' '\n' | sed '/^$/d')
((${#autopkgtests[@]})) || fail "debian/tests/control names no test"
for name in "${autopkgtests[@]}"; do
  mkdir -p "$tmp/autopkgtest/$name"
  if (cd "$unpacked" && AUTOPKGTEST_TMP=$tmp/autopkgtest/$name PATH="$root/usr/games:$PATH" \
    "debian/tests/$name") >"$tmp/autopkgtest/$name.log" 2>&1; then
    ok "autopkgtest $name: $(tail -n 1 "$tmp/autopkgtest/$name.log")"
  else
    fail "autopkgtest $name"
    tail -n 30 "$tmp/autopkgtest/$name.log" | sed 's/^/  | /'
  fi
done

echo "== the unpacked game"
game=$root/usr/games/kavrek
out=$("$game" --version 2>&1) && [[ $out == "kavrek $upstream" ]] && ok "--version says the upstream version of the package ($out)" ||
  fail "--version says '$out', the package is $version"
"$game" --help >"$tmp/help" 2>&1 && grep -q '^Usage: kavrek' "$tmp/help" && ok "--help prints the usage" ||
  { fail "--help"; sed 's/^/  | /' "$tmp/help"; }
# What the X server shows is read by a tool of the tests' build, where one is.
shown=$repo/build/tests/platform/window/shown_pixels
[[ -x $shown ]] || shown=
"$here/without_packages.sh" console-data -- "$repo/tests/platform/window/xvfb_smoke.sh" "$game" ${shown:+"$shown"} >"$tmp/window" 2>&1
status=$?
if ((status == 77)); then
  echo "note: no private mount namespace here: the window is tried with console-data in sight"
  "$repo/tests/platform/window/xvfb_smoke.sh" "$game" ${shown:+"$shown"} >"$tmp/window" 2>&1
  status=$?
fi
if ((status == 0)); then ok "the window opens and ends with console-data hidden (the font is built in)"; else
  fail "the window with console-data hidden"
  sed 's/^/  | /' "$tmp/window"
fi

if ((failures)); then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: all passed ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
