#!/usr/bin/env bash
# Exports a show on a Slurm cluster: an array job of N parts
# (scripts/slurm-export.sbatch), then a join job that starts once every
# part has succeeded and writes OUT with the music.
#
#   scripts/slurm-submit.sh [--wait] SHOW OUT N [EXPORT OPTIONS...] [--music FILE | --no-music]
#
# SHOW is a show file, or - for the built-in show. The parts go to
# OUT's folder (.OUT-parts/), which every node must see, with the logs;
# the parts are removed after a good join. --wait returns only when the join has ended, with its
# exit code. TARNWICK names the program (tarnwick on the PATH by default);
# SBATCH_OPTIONS adds options to both submissions (a partition, an account).
set -euo pipefail

wait=()
if [ "${1:-}" = "--wait" ]; then wait=(--wait); shift; fi
if [ $# -lt 3 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
show=$1 out=$2 count=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
tarnwick=${TARNWICK:-tarnwick}
[ "$show" = "-" ] || show=$(realpath "$show")
out=$(realpath -m "$out")
parts=$(dirname "$out")/.$(basename "$out")-parts
mkdir -p "$parts"
logs=$parts/logs
mkdir -p "$logs"

# --music and --no-music are the join's; the rest goes to every part.
export_options=() join_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --music) join_options+=("$1" "$(realpath "$2")"); shift 2 ;;
        --music=*) join_options+=(--music "$(realpath "${1#--music=}")"); shift ;;
        --no-music) join_options+=("$1"); shift ;;
        *) export_options+=("$1"); shift ;;
    esac
done

# shellcheck disable=SC2086
array=$(sbatch --parsable ${SBATCH_OPTIONS:-} --array="1-$count" --output="$logs/part-%a.log" \
    --export=ALL,TARNWICK="$tarnwick" "$here/slurm-export.sbatch" "$show" "$parts" "${export_options[@]}")
array=${array%%;*}
part_files=()
for k in $(seq 1 "$count"); do part_files+=("$parts/part-$k.mp4"); done
join_command=$(printf '%q ' "$tarnwick" join "${part_files[@]}" --out "$out" "${join_options[@]}")
# shellcheck disable=SC2086
join=$(sbatch --parsable ${SBATCH_OPTIONS:-} "${wait[@]}" --job-name=tarnwick-join --dependency="afterok:$array" \
    --kill-on-invalid-dep=yes --output="$logs/join.log" \
    --wrap="$join_command && rm -f $(printf '%q' "$parts")/part-*.mp4") || status=$?
echo "parts: job $array; join: job ${join%%;*}; logs in $logs" >&2
if [ ${#wait[@]} -gt 0 ]; then cat "$logs/join.log" >&2; fi
exit "${status:-0}"
