#!/usr/bin/env bash
# Measures the built-in show at 1280 x 720 off-screen: the median, 95th
# percentile and worst time of every frame at 25 frames a second, with the
# show's render targets single-sampled, single-sampled with the post-process
# anti-aliasing pass, and 4x multisampled, and the load time at each quality
# (Poor 0 to Ultra 4). Takes minutes: every frame is drawn.
# TARNWICK_SHOW=path measures another show (a stream or a source).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build build/default --target app_bench
exec build/default/bench/app_bench --benchmark_filter='^Show(FrameTimes|LoadTime)/' --benchmark_counters_tabular=true "$@"
