#!/usr/bin/env bash
# Configures and builds the release-with-debug-info preset.
set -euo pipefail
cd "$(dirname "$0")/.."
# A build folder configured by an older checkout for another generator would
# make CMake refuse to configure; it holds nothing that is not rebuilt.
cache=build/default/CMakeCache.txt
if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
    rm -rf build/default
fi
cmake --preset default >/dev/null
cmake --build --preset default
