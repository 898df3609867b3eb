#!/usr/bin/env bash
# One part of a show's export as a task of a Slurm array job: task K of an
# array 1-N draws part K/N. scripts/slurm-submit.sh submits the array and
# the join that waits for it.
#
#   sbatch --array=1-N scripts/slurm-export.sbatch SHOW PARTS_DIR [EXPORT OPTIONS...]
#
# SHOW is a show file, or - for the built-in show; PARTS_DIR must be seen
# by every node (a shared file system). TARNWICK names the program
# (tarnwick on the PATH by default).
#SBATCH --job-name=tarnwick-part
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -euo pipefail

show=$1
parts=$2
shift 2
part=$SLURM_ARRAY_TASK_ID
count=${SLURM_ARRAY_TASK_COUNT:-$SLURM_ARRAY_TASK_MAX}
show_args=()
[ "$show" = "-" ] || show_args=("$show")
exec "${TARNWICK:-tarnwick}" export "${show_args[@]}" --out "$parts/part-$part.mp4" --part "$part/$count" "$@"
