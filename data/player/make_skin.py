#!/usr/bin/env python3
"""Draws the transport bar's skin "PLAYER": 160 x 16 pixels, ten cells of 16 along x (track
left end, track middle of 32, track right end, knob, knob while dragged, play up and pressed,
pause up and pressed). Magenta around the knobs is their transparent colour. Our own drawing;
run it to regenerate PLAYER.png (standard library only)."""

import struct
import zlib

W, H, SS = 160, 16, 4  # size and supersampling per axis
MAGENTA = (255, 0, 255)
PANEL_TOP, PANEL_BOTTOM = (74, 78, 86), (40, 42, 48)
GROOVE = (18, 19, 22)
GROOVE_LIGHT = (104, 108, 118)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def panel(y):
    return mix(PANEL_TOP, PANEL_BOTTOM, y / (H - 1))


def coverage(inside, x0, y0):
    """Share of the pixel (x0, y0) for which inside(x, y) holds."""
    hits = 0
    for i in range(SS):
        for j in range(SS):
            if inside(x0 + (i + 0.5) / SS, y0 + (j + 0.5) / SS):
                hits += 1
    return hits / (SS * SS)


pixels = [[(0, 0, 0)] * W for _ in range(H)]


def fill_cell(x0, width, colour_of):
    for y in range(H):
        for x in range(x0, x0 + width):
            pixels[y][x] = colour_of(x - x0, y)


def track(x0, width, left_round, right_round):
    def inside(x, y):
        if not 6 <= y <= 10:
            return False
        if left_round and x < 8:
            return (x - 8) ** 2 + (y - 8) ** 2 <= 2.5 ** 2 or (x >= 8)
        if right_round and x > width - 8:
            return (x - (width - 8)) ** 2 + (y - 8) ** 2 <= 2.5 ** 2
        return True

    def colour(x, y):
        c = coverage(inside, x, y)
        groove = GROOVE if y < 9 else mix(GROOVE, GROOVE_LIGHT, 0.5)
        return mix(panel(y), groove, c)

    fill_cell(x0, width, colour)


def knob(x0, face_top, face_bottom):
    def inside(x, y):
        return (x - 8) ** 2 + (y - 8) ** 2 <= 6.5 ** 2

    def rim(x, y):
        return (x - 8) ** 2 + (y - 8) ** 2 <= 5.3 ** 2

    def colour(x, y):
        c = coverage(inside, x, y)
        if c == 0:
            return MAGENTA
        face = mix(face_top, face_bottom, y / (H - 1))
        edge = mix((30, 30, 34), face, coverage(rim, x, y))
        # Partly covered pixels blend with a dark rim, never with the magenta key.
        return mix((30, 30, 34), edge, c) if c < 1 else edge

    fill_cell(x0, 16, colour)


def button(x0, pressed, symbol):
    top, bottom = ((52, 55, 62), (78, 82, 92)) if pressed else ((98, 103, 114), (50, 53, 60))
    shift = 1 if pressed else 0

    def colour(x, y):
        base = mix(top, bottom, y / (H - 1))
        if x == 0 or y == 0:
            base = mix(base, (0, 0, 0) if pressed else (255, 255, 255), 0.25)
        if x == 15 or y == 15:
            base = mix(base, (255, 255, 255) if pressed else (0, 0, 0), 0.35)
        c = coverage(lambda px, py: symbol(px - shift, py - shift), x, y)
        return mix(base, (236, 238, 242), c)

    fill_cell(x0, 16, colour)


def play_symbol(x, y):
    # A triangle pointing right: (5, 4), (5, 12), (12, 8).
    return x >= 5 and abs(y - 8) <= (12 - x) * 4 / 7


def pause_symbol(x, y):
    return 4 <= y <= 12 and (4.5 <= x <= 7 or 9 <= x <= 11.5)


track(0, 16, True, False)
track(16, 32, False, False)
track(48, 16, False, True)
knob(64, (214, 218, 226), (132, 138, 150))
knob(80, (255, 214, 120), (214, 140, 40))
button(96, False, play_symbol)
button(112, True, play_symbol)
button(128, False, pause_symbol)
button(144, True, pause_symbol)


def png(rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    import os
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "PLAYER.png"), "wb") as f:
        f.write(png(pixels))
