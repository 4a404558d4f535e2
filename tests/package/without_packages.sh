#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a command as on a machine without the given Debian packages: in a
# private mount namespace (unshare -m), every file of theirs where a build
# or a program looks for headers, libraries, pkg-config and CMake files,
# programs or console fonts is covered by an empty file. Nothing changes
# outside the command.
#
# Usage: without_packages.sh PACKAGE... -- COMMAND [ARG...]
# Exit status: the command's; 77 when no private mount namespace can be had
# here (not root, or a container that forbids it).
set -euo pipefail
packages=()
while (($#)) && [[ $1 != -- ]]; do
  packages+=("$1")
  shift
done
[[ ${1:-} == -- ]] && shift
(($#)) || { echo "usage: without_packages.sh PACKAGE... -- COMMAND [ARG...]" >&2; exit 2; }

if ! unshare -m true 2>/dev/null; then
  echo "without_packages: no private mount namespace here (unshare -m is not allowed)" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty"
chmod 0644 "$work/empty"
for p in "${packages[@]}"; do
  dpkg-query -L "$p" 2>/dev/null || true
done | while IFS= read -r f; do
  case $f in
    /usr/include/* | /usr/lib/* | /usr/bin/* | /usr/sbin/* | /usr/src/* | /usr/share/pkgconfig/* | /usr/share/cmake*/* | \
      /usr/share/consolefonts/*)
      # Directories stay (others share them); symbolic links lead to files
      # that are either covered themselves or belong to another package.
      if [[ -f $f && ! -L $f ]]; then printf '%s\n' "$f"; fi
      ;;
  esac
done >"$work/hidden"

unshare -m --propagation private bash -c '
  empty=$1 list=$2
  shift 2
  while IFS= read -r f; do mount --bind "$empty" "$f"; done <"$list"
  exec "$@"' bash "$work/empty" "$work/hidden" "$@"
