#!/usr/bin/env bash
# split-export-scripts.sh TARNWICK WORK_DIR parallel|slurm: exports two
# seconds of a small show in two parts through scripts/parallel-export.sh,
# or through scripts/slurm-submit.sh on a one-node Slurm cluster started for
# the test (scripts/slurm-local.sh), and checks the joined video against the
# export drawn at once: as many frames and, encoded losslessly, the same
# decoded pictures. Exits 77 (skipped) where GNU parallel, or Slurm and
# munge, are not installed, and for Slurm when not root (slurmd starts jobs
# as their user).
set -euo pipefail
tarnwick=$(realpath "$1")
work=$2
engine=$3
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../../scripts
show=$here/../../shows/placeholder.tws
range=(--from 1 --to 3 --fps 8 --width 64 --height 48 --sampling 0 --crf 0)

case "$engine" in
    parallel) command -v parallel >/dev/null || { echo "GNU parallel is not installed"; exit 77; } ;;
    slurm)
        for program in slurmctld slurmd munged sbatch; do
            command -v "$program" >/dev/null || { echo "$program is not installed"; exit 77; }
        done
        [ "$(id -u)" -eq 0 ] || { echo "slurmd needs root"; exit 77; }
        ;;
    *) echo "usage: $0 TARNWICK WORK_DIR parallel|slurm" >&2; exit 2 ;;
esac

rm -rf "$work"
mkdir -p "$work"
"$tarnwick" export "$show" --out "$work/whole.mkv" "${range[@]}" --no-music 2>/dev/null >/dev/null

export TARNWICK=$tarnwick
if [ "$engine" = parallel ]; then
    bash "$scripts/parallel-export.sh" "$show" "$work/joined.mkv" 2 "${range[@]}" --no-music
else
    export TARNWICK_SLURM_DIR=$work/cluster
    # A port of its own, away from another cluster started by hand.
    export TARNWICK_SLURM_PORT=$((20000 + $$ % 20000 * 2))
    trap 'bash "$scripts/slurm-local.sh" stop' EXIT
    eval "$(bash "$scripts/slurm-local.sh" start)"
    bash "$scripts/slurm-submit.sh" --wait "$show" "$work/joined.mkv" 2 "${range[@]}" --no-music
fi

frames() { ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
pictures() { ffmpeg -v error -i "$1" -f rawvideo - | md5sum; }
[ "$(frames "$work/joined.mkv")" = 16 ] || { echo "the joined video holds $(frames "$work/joined.mkv") frames, not 16"; exit 1; }
[ "$(pictures "$work/joined.mkv")" = "$(pictures "$work/whole.mkv")" ] || { echo "the joined pictures differ"; exit 1; }
echo "$engine: the joined video is the whole export"
