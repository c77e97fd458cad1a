#!/usr/bin/env python3
"""Draws the application's picture and writes every icon file from that one drawing.

The picture: on a transparent ground, two open rings, a yellow one at the upper right and a cyan
one at the lower left, each around a dot of its colour. It is drawn analytically on a 32-unit
canvas and sampled (with supersampling for smooth edges) at every size the package needs.

Writes, next to this script:
  window-icon.rgba   the 32x32 window icon as raw RGBA rows, top to bottom (4,096 bytes)
  16x16.png, 24x24.png, 32x32.png, 48x48.png, 64x64.png, 128x128.png, 128x128@2x.png
  icon.ico           PNG images of 32, 16, 24, 48, 64 and 256 pixels, in this order
  icon.icns          PNG images of 16, 32, 64, 128, 256 and 512 pixels
Run: python3 native/icons/generate.py   (standard library only; output is deterministic)
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

YELLOW = (245, 197, 24)
CYAN = (34, 199, 224)

# (colour, centre x, centre y, ring radius, ring half-width, dot radius, gap direction in degrees)
# Units are pixels of the 32x32 picture; y grows downwards. Each ring's gap faces the other ring.
RINGS = [
    (YELLOW, 22.0, 10.0, 6.2, 1.3, 2.2, 135.0),
    (CYAN, 10.0, 22.0, 6.2, 1.3, 2.2, -45.0),
]
GAP_HALF_ANGLE = 32.0


def coverage(x, y):
    """Colour and opacity of the point (x, y) of the 32-unit canvas."""
    for colour, cx, cy, radius, half_width, dot, gap in RINGS:
        dx, dy = x - cx, y - cy
        distance = math.hypot(dx, dy)
        if distance <= dot:
            return colour
        if abs(distance - radius) <= half_width:
            angle = math.degrees(math.atan2(-dy, dx))
            off = (angle - gap + 180.0) % 360.0 - 180.0
            if abs(off) > GAP_HALF_ANGLE:
                return colour
    return None


def render(size):
    """RGBA bytes of the picture at size x size pixels."""
    samples = 8 if size <= 64 else 4
    scale = 32.0 / size
    out = bytearray()
    for py in range(size):
        for px in range(size):
            r = g = b = hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    c = coverage(x, y)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        hits += 1
            if hits:
                out += bytes((round(r / hits), round(g / hits), round(b / hits),
                              round(255 * hits / (samples * samples))))
            else:
                out += b"\0\0\0\0"
    return bytes(out)


def png(size, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def ico(images):
    """An ICO file holding the given (size, png bytes) images, in order."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, image in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return head + entries + data


def icns(images):
    kinds = {16: b"icp4", 32: b"icp5", 64: b"icp6", 128: b"ic07", 256: b"ic08", 512: b"ic09"}
    body = b"".join(kinds[size] + struct.pack(">I", 8 + len(image)) + image for size, image in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    pictures = {size: render(size) for size in (16, 24, 32, 48, 64, 128, 256, 512)}
    pngs = {size: png(size, rgba) for size, rgba in pictures.items()}

    def write(name, data):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

    write("window-icon.rgba", pictures[32])
    for size in (16, 24, 48, 64):
        write(f"{size}x{size}.png", pngs[size])
    write("32x32.png", pngs[32])
    write("128x128.png", pngs[128])
    write("128x128@2x.png", pngs[256])
    write("icon.ico", ico([(s, pngs[s]) for s in (32, 16, 24, 48, 64, 256)]))
    write("icon.icns", icns([(s, pngs[s]) for s in (16, 32, 64, 128, 256, 512)]))


if __name__ == "__main__":
    main()
