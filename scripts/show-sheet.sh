#!/usr/bin/env bash
# Draws the contact sheet of the built-in show, one frame every 4 seconds
# over the whole show, into docs/show.png (shown at the top of the README).
# Run it again whenever the show changes. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build build/default --target tarnwick
# The show is framed for 16:9; later options win over these.
build/default/src/app/tarnwick render --contact-sheet docs/show.png --from 0 --to 164 --every 4 \
    --width 1280 --height 720 --aspect 16:9 "$@"
