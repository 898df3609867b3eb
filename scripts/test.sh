#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build,
# then the whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checking, then each fuzz target, two at a time: its seed corpus
# replayed, then fuzzed for FUZZ_SECONDS (default 10; scripts/fuzz.sh 600
# fuzzes for long).
# Each step says how long it took, so a slow one shows in CI's log.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
    local started=$SECONDS
    "$@"
    echo "== $1 took $((SECONDS - started)) s"
}

step scripts/setup.sh
step scripts/build.sh
# Includes every GL test once more on softpipe and on zink over lavapipe, and
# the show's frames compared across the drivers (ctest -L driver).
step ctest --preset default

step scripts/sanitize-build.sh
# Leaks inside Mesa and fontconfig are theirs; scripts/lsan.supp names them.
# The real windows (label window) run in the release suite only: there the
# X11 client libraries leak from modules unloaded before the report, which no
# suppression can name, and the editor's scripted session outlasts its limit.
# So does the Slurm run of a split export (label slurm): it runs the same
# program on the same parts as the parallel run beside it, through a
# scheduler whose start-up is most of its time.
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" step ctest --preset sanitize

step scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
