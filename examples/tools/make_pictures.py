#!/usr/bin/env python3
"""Draws the pictures of the example package into its assets folder.

Everything is computed here (gradients, discs, stripes), so the pictures are
ours and the same on every run. Usage: make_pictures.py [assets folder]
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ASSETS = os.path.join(HERE, "..", "Example.qvpkg", "assets")


def png(width, height, pixel):
    """PNG bytes of an RGB picture; pixel(x, y) gives (r, g, b) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def hero(width=640, height=360):
    """A dusk sky with a sun and two hills."""
    top, bottom = (24, 40, 92), (240, 150, 90)
    sun = (width * 0.7, height * 0.45, height * 0.16)
    hills = [((44, 70, 60), 0.72, 0.010, 0.0), ((28, 48, 42), 0.82, 0.016, 1.7)]

    def pixel(x, y):
        colour = mix(top, bottom, y / height)
        if math.hypot(x - sun[0], y - sun[1]) < sun[2]:
            colour = (255, 228, 150)
        for shade, level, wave, phase in hills:
            if y > height * level + math.sin(x * wave + phase) * height * 0.05:
                colour = shade
        return colour

    return png(width, height, pixel)


def card(base, accent, width=320, height=200):
    """A card picture: a diagonal blend with a disc and three stripes."""
    def pixel(x, y):
        colour = mix(base, accent, (x + y) / (width + height))
        if math.hypot(x - width * 0.3, y - height * 0.5) < height * 0.28:
            colour = mix(colour, (255, 255, 255), 0.75)
        if width * 0.6 < x < width * 0.9 and int(y / (height / 8)) in (2, 4, 6):
            colour = mix(colour, (255, 255, 255), 0.5)
        return colour

    return png(width, height, pixel)


PICTURES = {
    "hero.png": hero,
    "card-ocean.png": lambda: card((20, 90, 160), (70, 200, 210)),
    "card-forest.png": lambda: card((30, 100, 50), (170, 210, 80)),
    "card-ember.png": lambda: card((150, 30, 40), (250, 160, 60)),
    "card-violet.png": lambda: card((70, 40, 130), (210, 120, 220)),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_ASSETS
    os.makedirs(folder, exist_ok=True)
    for name, make in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(make())


if __name__ == "__main__":
    main()
