#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Draws the icon again from the game's filling-station picture: the SVG with
# station_icon (built in the default preset), the PNG sizes from it with
# rsvg-convert (Debian package librsvg2-bin, installed by hand). Commit what
# changes; a test checks that the SVG is up to date.
set -euo pipefail
cd "$(dirname "$0")/../.."
id=io.github.kavrek.kavrek
cmake --preset default >/dev/null
cmake --build --preset default --target station_icon >/dev/null
svg=data/icons/hicolor/scalable/apps/$id.svg
mkdir -p "$(dirname "$svg")"
build/tests/icon/station_icon >"$svg"
# 16 and 24 pixels are drawn for their size (data/icons/small), not scaled.
data/icons/small/draw.py
for size in 32 48 64 128 192 256 512; do
  png=data/icons/hicolor/${size}x${size}/apps/$id.png
  mkdir -p "$(dirname "$png")"
  rsvg-convert --width "$size" --height "$size" "$svg" --output "$png"
done
# The browser game's maskable icon (a phone cuts it to its own shape): the
# station on black to the edges, inside the circle every shape keeps (the
# middle 80 %): 288 of 512 pixels, its corners within that circle too.
maskable=data/icons/web/kavrek-maskable-512.png
mkdir -p "$(dirname "$maskable")"
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
  echo '<rect width="512" height="512" fill="#000000"/>'
  sed -e '1d' -e '/^<!--/d' -e '/^<svg /s/ width="[^"]*" height="[^"]*"/ x="112" y="112" width="288" height="288"/' "$svg"
  echo '</svg>'
} | rsvg-convert --width 512 --height 512 --output "$maskable"

git status --short data/icons
