#!/usr/bin/env bash
# Builds the sanitize preset (clang, whose build holds the fuzz targets) and
# runs each libFuzzer target for SECONDS seconds
# (default 60), starting from the seed corpus in fuzz/corpus/<target> and
# its dictionary. New inputs go to build/fuzz/corpus/<target>; an input that
# crashes, leaks, breaks the memory limit or runs too long is written to
# build/fuzz/findings/ and fails the script. Every finding becomes a fixture
# test next to the code it concerns.
#   scripts/fuzz.sh 600                 # ten minutes each
#   scripts/fuzz.sh 60 StreamFuzzer     # one target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(StreamFuzzer CompilerFuzzer RoundTripFuzzer PngFuzzer ObjFuzzer)
fi

scripts/sanitize-build.sh --target "${targets[@]}"

# Loading may take at most 10 s and a frame 1 s in the release build (the
# stream target checks both itself, scaled for the sanitizers' slowdown); the
# time limit here only catches an input stuck elsewhere.
# The source dictionary is written by the build from the operator type table.
declare -A dictionary=(
    [StreamFuzzer]=fuzz/stream.dict [RoundTripFuzzer]=fuzz/stream.dict [CompilerFuzzer]=build/sanitize/fuzz/source.dict
    [PngFuzzer]=fuzz/png.dict [ObjFuzzer]=fuzz/obj.dict)
declare -A seeds=(
    [StreamFuzzer]=stream [RoundTripFuzzer]=stream [CompilerFuzzer]=source [PngFuzzer]=png [ObjFuzzer]=obj)
# No stream may take more than 2 GiB in the release build. The stream target
# draws, and there the sanitizers' shadow memory and quarantine, and the
# driver's caches of a context that lives through millions of inputs, come
# on top: a stream that takes 415 MB in the player takes 1.1 GB here, so its
# limit is twice the others'.
declare -A memoryLimit=(
    [StreamFuzzer]=4096 [RoundTripFuzzer]=2048 [CompilerFuzzer]=2048 [PngFuzzer]=2048 [ObjFuzzer]=2048)

export MESA_SHADER_CACHE_DISABLE=true
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build/fuzz/findings
# One target per processor at a time: each is a single process, so on a
# machine of two cores two of them take the time of one.
jobs=$(nproc)
fuzz() {
    local target=$1 corpus=build/fuzz/corpus/$1
    mkdir -p "$corpus"
    if ! build/sanitize/fuzz/"$target" "$corpus" "fuzz/corpus/${seeds[$target]}" \
        -dict="${dictionary[$target]}" -max_total_time="$seconds" -rss_limit_mb="${memoryLimit[$target]}" -timeout=60 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" 2>build/fuzz/$target.log; then
        echo "$target found a problem; see build/fuzz/$target.log and build/fuzz/findings/"
        return 1
    fi
}
declare -A running=()
status=0
# Reports each finished target, its figures and whether it found anything.
collect() {
    local pid target
    wait -n -p pid "${!running[@]}" && code=0 || code=$?
    target=${running[$pid]}
    unset "running[$pid]"
    echo "== $target fuzzed for ${seconds} s"
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: " build/fuzz/$target.log | tail -3 || true
    if [ "$code" -ne 0 ]; then status=1; fi
}
for target in "${targets[@]}"; do
    if [ ${#running[@]} -ge "$jobs" ]; then collect; fi
    fuzz "$target" &
    running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do collect; done
exit $status
