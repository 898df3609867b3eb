#!/usr/bin/env python3
"""Tells whether a screenshot shows a picture: the share of its pixels
brighter than a dark threshold, and of its distinct colours.

    screen-lit.py SHOT.xwd|SHOT.png [--min-lit 0.02] [--min-colours 16]

Reads X window dumps (xwd, 24 or 32 bits a pixel, true colour) and 8-bit
RGB or RGBA PNG files (weston's screenshots). Fails, printing what it
measured, when fewer pixels are lit than --min-lit of the picture or it has
fewer distinct colours than --min-colours: a black, blank or one-colour
screen.
"""
import argparse
import pathlib
import struct
import sys
import types

DARK = 24


def read_xwd(data):
    """(width, height, list of (r, g, b)) of a true-colour X window dump."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, _, _, colours = fields[14:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("only true-colour dumps of 24 or 32 bits a pixel are read")
    at = header_size + colours * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    pixels = []
    for y in range(height):
        row = data[at + y * bytes_per_line:at + y * bytes_per_line + width * step]
        for x in range(0, width * step, step):
            value = int.from_bytes(row[x:x + step], order)
            pixels.append((channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)))
    return width, height, pixels


def read_png(path):
    """The PNG reader of the driver comparison, which knows the same formats."""
    here = pathlib.Path(__file__).resolve().parent
    source = here.parent / "platform" / "compare-frames.py"
    module = types.ModuleType("compare_frames")
    exec(compile(source.read_text(), str(source), "exec"), module.__dict__)
    width, height, rows = module.read_png(path)
    pixels = [tuple(row[x:x + 3]) for row in rows for x in range(0, width * 4, 4)]
    return width, height, pixels


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("shot", type=pathlib.Path)
    parser.add_argument("--min-lit", type=float, default=0.02)
    parser.add_argument("--min-colours", type=int, default=16)
    args = parser.parse_args()
    data = args.shot.read_bytes()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        width, height, pixels = read_png(args.shot)
    else:
        width, height, pixels = read_xwd(data)
    lit = sum(1 for pixel in pixels if max(pixel) > DARK) / max(1, len(pixels))
    colours = len(set(pixels))
    print(f"{args.shot.name}: {width} x {height}, {lit:.1%} lit, {colours} colours")
    if lit < args.min_lit or colours < args.min_colours:
        print(f"{args.shot.name}: a blank screen (at least {args.min_lit:.1%} lit and "
              f"{args.min_colours} colours wanted)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
