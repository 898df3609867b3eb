#!/usr/bin/env bash
# Exports a show in N parts drawn at the same time by GNU parallel, on this
# machine's cores or on ssh hosts, then joins them with the music.
#
#   scripts/parallel-export.sh SHOW OUT N [--sshloginfile FILE] [EXPORT OPTIONS...] [--music FILE | --no-music]
#
# SHOW is a show file, or - for the built-in show. Each part's progress
# comes on standard error behind its number. With --sshloginfile (parallel's
# own option, passed through) the parts are drawn on those hosts, which need
# tarnwick on their PATH (TARNWICK_REMOTE names another program); the show
# goes to them and the parts come back. Locally TARNWICK names the program
# (tarnwick on the PATH by default) and JOBS how many parts draw at once
# (one a core by default).
set -euo pipefail

if [ $# -lt 3 ]; then
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
show=$1 out=$2 count=$3
shift 3
tarnwick=${TARNWICK:-tarnwick}
remote=()
export_options=() join_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --sshloginfile) remote=(--sshloginfile "$2"); shift 2 ;;
        --music) join_options+=("$1" "$2"); shift 2 ;;
        --no-music) join_options+=("$1"); shift ;;
        *) export_options+=("$1"); shift ;;
    esac
done

out=$(realpath -m "$out")
parts=$(mktemp -d "$(dirname "$out")/.$(basename "$out")-parts-XXXXXX")
trap 'rm -rf "$parts"' EXIT

show_args=() transfer=()
if [ "$show" != "-" ]; then
    # A plain name in the parts' folder, the same here and on every host.
    name=$(basename "$show")
    cp "$show" "$parts/$name"
    show_args=("$name")
    transfer=(--transferfile "$name")
fi
program=$tarnwick
if [ ${#remote[@]} -gt 0 ]; then
    program=${TARNWICK_REMOTE:-tarnwick}
    transfer+=(--return "part-{}.mp4" --cleanup)
fi

(
    cd "$parts"
    seq 1 "$count" | parallel --halt now,fail=1 --line-buffer --tagstring 'part {}/'"$count" \
        -j "${JOBS:-100%}" "${remote[@]}" "${transfer[@]}" -q \
        "$program" export "${show_args[@]}" --out "part-{}.mp4" --part "{}/$count" "${export_options[@]}"
)
parts_in_order=()
for k in $(seq 1 "$count"); do parts_in_order+=("$parts/part-$k.mp4"); done
"$tarnwick" join "${parts_in_order[@]}" --out "$out" "${join_options[@]}"
