#!/usr/bin/env python3
"""Checks the icons made from the show's emblem: each is square at its size,
the one at the emblem's own size is the emblem (where it is not fully
transparent), and each smaller one keeps the emblem's mean colour and
coverage (premultiplied by alpha, within a level): a scaler that samples
instead of averaging, or drops or doubles rows or columns of the emblem,
changes the mean (nearest-pixel sampling to 48 pixels: by 1.7 levels; the
tool's area average: by at most 0.15).

    icon-test.py EMBLEM.png ICON_DIR SIZE...   (ICON_DIR/SIZExSIZE/tarnwick.png)
"""
import pathlib
import sys
import types

here = pathlib.Path(__file__).resolve().parent
source = here.parent / "platform" / "compare-frames.py"
frames = types.ModuleType("compare_frames")
exec(compile(source.read_text(), str(source), "exec"), frames.__dict__)


def premultiplied_mean(rows):
    """The mean red, green and blue times alpha, and the mean alpha, 0..255."""
    sums, count = [0.0] * 4, 0
    for row in rows:
        for x in range(0, len(row), 4):
            alpha = row[x + 3]
            for c in range(3):
                sums[c] += row[x + c] * alpha / 255
            sums[3] += alpha
            count += 1
    return [total / count for total in sums]


def main():
    emblem_path, icon_dir, sizes = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
    width, height, emblem = frames.read_png(emblem_path)
    wanted = premultiplied_mean(emblem)
    failures = 0
    for size in map(int, sizes):
        path = icon_dir / f"{size}x{size}" / "tarnwick.png"
        icon_width, icon_height, icon = frames.read_png(path)
        problems = []
        if (icon_width, icon_height) != (size, size):
            problems.append(f"{icon_width} x {icon_height} pixels")
        elif size == width == height:
            opaque_differing = sum(
                1 for row_a, row_b in zip(emblem, icon) for x in range(0, len(row_a), 4)
                if row_a[x + 3] > 0 and row_a[x:x + 4] != row_b[x:x + 4])
            if opaque_differing:
                problems.append(f"{opaque_differing} visible pixels differ from the emblem")
        mean = premultiplied_mean(icon)
        drift = max(abs(a - b) for a, b in zip(mean, wanted))
        if drift > 1.0:
            problems.append(f"mean colour and alpha {[round(m, 1) for m in mean]}, the emblem's "
                            f"{[round(w, 1) for w in wanted]}")
        print(f"{path}: {size} px, mean off by {drift:.2f} levels" + (": " + "; ".join(problems) if problems else ""))
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
