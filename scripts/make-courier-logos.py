#!/usr/bin/env python3
"""Draws the three courier logos (resources/couriers/<code>.png): a square of the courier's
colour with a white parcel and a band of the courier's second colour, 96 x 96. Plain Python,
no image library: the rows are written as an RGB PNG by hand."""

import os
import struct
import zlib

SIZE = 96
LOGOS = {
    "anousith": ((0xE5, 0x39, 0x35), (0xFF, 0xC1, 0x07)),
    "hal": ((0x1E, 0x88, 0xE5), (0xFF, 0xFF, 0xFF)),
    "mixay": ((0x43, 0xA0, 0x47), (0x1B, 0x5E, 0x20)),
}


def pixel(x, y, base, band):
    # A parcel in the middle with a tape line across it; a band along the bottom.
    if y >= SIZE - 16:
        return band
    if 24 <= x < 72 and 20 <= y < 64:
        return (0x8D, 0x6E, 0x63) if 45 <= x < 51 else (0xFF, 0xFF, 0xFF)
    return base


def png(base, band):
    raw = bytearray()
    for y in range(SIZE):
        raw.append(0)
        for x in range(SIZE):
            raw.extend(pixel(x, y, base, band))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "resources", "couriers")
    os.makedirs(out, exist_ok=True)
    for code, (base, band) in LOGOS.items():
        with open(os.path.join(out, code + ".png"), "wb") as f:
            f.write(png(base, band))


if __name__ == "__main__":
    main()
