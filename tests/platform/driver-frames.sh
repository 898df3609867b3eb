#!/usr/bin/env bash
# driver-frames.sh TARNWICK OUT_DIR: draws five times of the built-in show at
# 320 x 180, single-sampled, on each Mesa software driver, and compares the
# frames of softpipe and zink with llvmpipe's (compare-frames.py).
#
# Measured on Mesa 22.3: zink matches llvmpipe to 1 level on plain frames;
# both differ where thin lines are rasterised a pixel aside (at most 2.4 % of
# the pixels by more than 12 levels, mean difference at most 0.5 a channel).
# The limits below leave room above that, not for a wrong picture.
set -euo pipefail
tarnwick=$1
out=$2
here=$(dirname "$0")
rm -rf "$out"
for driver in llvmpipe softpipe zink; do
    mkdir -p "$out/$driver"
    for time in 12 40 75 110 150; do
        GALLIUM_DRIVER=$driver LIBGL_ALWAYS_SOFTWARE=1 "$tarnwick" render --out "$out/$driver/t$time.png" \
            --time "$time" --width 320 --height 180 --aspect 16:9 --sampling 0 >/dev/null
    done
done
python3 "$here/compare-frames.py" --max 12 --outliers 0.04 --mean 1.0 "$out/llvmpipe" "$out/softpipe" "$out/zink"
