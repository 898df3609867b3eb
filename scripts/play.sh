#!/usr/bin/env bash
# Installs what is missing, builds, and plays the show with the music the
# build rendered. Arguments go to the play command (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/default/src/app/tarnwick play --music build/default/Tarnwick.ogg "$@"
