#!/usr/bin/env bash
# Configures and builds the sanitize preset: clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and leak checking, the tests and the libFuzzer
# targets in one build. Arguments go to the build (--target NAME ...).
set -euo pipefail
cd "$(dirname "$0")/.."
# A folder an older checkout configured with another compiler or generator
# would make CMake refuse to configure; it holds nothing that is not rebuilt.
cache=build/sanitize/CMakeCache.txt
if [ -f "$cache" ] && ! { grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache" &&
    grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$cache"; }; then
    rm -rf build/sanitize
fi
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize "$@"
