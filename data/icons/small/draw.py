#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# The icon at 16 and 24 pixels, drawn for that size pixel by pixel (N.txt:
# one character a pixel) rather than scaled down from the large one, where
# the pump, hose and car of the filling station would melt into a dark
# square. Writes data/icons/hicolor/NxN/apps/ID.png (the same bytes each
# time); with --check, fails where a committed PNG is not what its drawing
# gives, or where a drawing is not legible: too little of it lit, or a part
# of the station missing.
# Usage: draw.py [--check]
import os, struct, sys, zlib

here = os.path.dirname(os.path.abspath(__file__))
icons = os.path.dirname(here)
app = 'io.github.kavrek.kavrek'
# The game's VGA colours: the pump light grey with its white display, the
# hose light grey too (the game's dark grey is lost at this size), the car
# yellow with its red light, the ground brown, on black; '.' is outside
# the rounded square.
colours = {
    '.': (0, 0, 0, 0), 'K': (0, 0, 0, 255), 'G': (0xaa, 0xaa, 0xaa, 255), 'W': (0xff, 0xff, 0xff, 255),
    'H': (0xaa, 0xaa, 0xaa, 255), 'Y': (0xff, 0xff, 0x55, 255), 'R': (0xaa, 0, 0, 255),
    'B': (0xaa, 0x55, 0, 255),
}


def png(rows):
    size = len(rows)
    raw = b''.join(b'\0' + bytes(c for ch in row for c in colours[ch]) for row in rows)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def problems(size, rows):
    found = []
    if len(rows) != size or any(len(r) != size for r in rows):
        return [f'{size}.txt is not {size} x {size} characters']
    unknown = {ch for r in rows for ch in r} - set(colours)
    if unknown:
        found.append(f'{size}.txt: unknown colours {sorted(unknown)}')
    opaque = [ch for r in rows for ch in r if ch != '.']
    lit = sum(ch != 'K' for ch in opaque) / len(opaque)
    if lit < 0.3:
        found.append(f'{size} px: only {lit:.0%} of the square is lit (a dark square at this size)')
    for part, name in (('G', 'pump'), ('W', 'display'), ('H', 'hose'), ('Y', 'car'), ('B', 'ground')):
        if sum(ch == part for ch in opaque) < 2:
            found.append(f'{size} px: the {name} is missing')
    return found


check = sys.argv[1:] == ['--check']
failed = []
for size in (16, 24):
    with open(os.path.join(here, f'{size}.txt')) as f:
        rows = [l for l in f.read().split('\n') if not l.startswith('#')][:size]
    failed += problems(size, rows)
    target = os.path.join(icons, 'hicolor', f'{size}x{size}', 'apps', app + '.png')
    data = png(rows)
    if check:
        with open(target, 'rb') as f:
            if f.read() != data:
                failed.append(f'{target} is not what {size}.txt draws (data/icons/small/draw.py)')
    else:
        with open(target, 'wb') as f:
            f.write(data)
for problem in failed:
    print('FAIL: ' + problem)
if failed:
    sys.exit(1)
print('ok: the 16 and 24 px icons are their drawings' if check else 'drew the 16 and 24 px icons')
