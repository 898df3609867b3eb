#!/usr/bin/env python3
"""Compares PNG frames of the same names in two or more folders, channel by
channel, against the first folder.

    compare-frames.py --max 12 --mean 1.0 llvmpipe/ softpipe/ zink/

For each frame and folder it prints the largest difference of one channel of
one pixel (0..255), the mean difference over all channels, and the share of
pixels that differ by more than the largest difference allowed. It fails
when a frame is missing or of another size, or when the share of pixels over
--max exceeds --outliers (the edges of triangles rasterised a little
differently) or the mean exceeds --mean.
"""
import argparse
import pathlib
import struct
import sys
import zlib


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: (width, height, rows of RGBA bytes)."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, compressed, header = 8, bytearray(), None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA PNG files without interlacing are read")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(bytes(compressed))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line if channels == 4 else bytearray(b for px in range(width)
                                                          for b in (*line[px * 3:px * 3 + 3], 255)))
        previous = line
    return width, height, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--max", type=int, default=12, help="largest channel difference a pixel may have")
    parser.add_argument("--outliers", type=float, default=0.01, help="share of pixels allowed over --max")
    parser.add_argument("--mean", type=float, default=1.0, help="largest mean channel difference of a frame")
    parser.add_argument("folders", nargs="+", type=pathlib.Path)
    options = parser.parse_args()
    reference, others = options.folders[0], options.folders[1:]
    frames = sorted(reference.glob("*.png"))
    if not frames or not others:
        sys.exit(f"no frames in {reference} or nothing to compare with")
    failed = False
    for frame in frames:
        width, height, expected = read_png(frame)
        for folder in others:
            other = folder / frame.name
            if not other.exists():
                print(f"{other}: missing")
                failed = True
                continue
            other_width, other_height, actual = read_png(other)
            if (other_width, other_height) != (width, height):
                print(f"{other}: {other_width} x {other_height}, not {width} x {height}")
                failed = True
                continue
            largest, total, over = 0, 0, 0
            for row_a, row_b in zip(expected, actual):
                for px in range(0, len(row_a), 4):
                    pixel = max(abs(row_a[px + c] - row_b[px + c]) for c in range(4))
                    total += sum(abs(row_a[px + c] - row_b[px + c]) for c in range(4))
                    largest = max(largest, pixel)
                    over += pixel > options.max
            mean = total / (width * height * 4)
            share = over / (width * height)
            bad = share > options.outliers or mean > options.mean
            failed |= bad
            print(f"{frame.name} {folder.name}: largest {largest}, mean {mean:.3f}, "
                  f"over {options.max}: {100 * share:.2f}%{'  TOO DIFFERENT' if bad else ''}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
