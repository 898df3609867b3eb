#!/usr/bin/env bash
# completion-test.sh COMPLETION TARNWICK: the bash completion, sourced as
# bash-completion would, registers itself for tarnwick and completes
# commands, options, choices (also after = and inside 16:9, where bash
# splits words) and operator classes; and every option that a command's
# --help lists is offered for that command.
set -uo pipefail
completion=$1
tarnwick=$2
failures=0

# shellcheck source=/dev/null
source "$completion"
registered=$(complete -p tarnwick 2>&1)
if [[ $registered != "complete -F _tarnwick tarnwick" ]]; then
    echo "FAIL: not registered for tarnwick: $registered"
    failures=$((failures + 1))
fi

# Completes the line as bash does with the cursor at its end, setting what
# bash sets (COMP_WORDS split at its word breaks too), and prints the
# replies one a line.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    local breaks=${COMP_LINE//[=:]/ & }
    read -ra COMP_WORDS <<<"$breaks"
    COMP_CWORD=${#COMP_WORDS[@]}
    [[ $COMP_LINE == *[[:space:]=:] ]] || COMP_CWORD=$((COMP_CWORD - 1))
    COMPREPLY=()
    _tarnwick tarnwick "${COMP_WORDS[COMP_CWORD]:-}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
    printf '%s\n' "${COMPREPLY[@]}"
}

# name | line typed | replies wanted, in order, space-separated ("" for none)
cases=(
    "commands|tarnwick |play render export join compile dump info set types edit help --help --version"
    "a command by its start|tarnwick re|render"
    "options of render|tarnwick render --sa|--sampling"
    "choices after a space|tarnwick play --sampling |0 2 4"
    "choices after =|tarnwick play --sampling=|0 2 4"
    "the part after : of a choice after =|tarnwick export --aspect=16:|9 10"
    "a choice by its start|tarnwick render --aspect 5|5:4"
    "a number is not guessed|tarnwick render --width |"
    "an alias of an option|tarnwick compile --o|--out"
    "operator classes for types|tarnwick types Canv|Canvas CanvasSize"
    "no options after an unknown command|tarnwick frobnicate --|"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name line wanted <<<"$entry"
    got=$(complete_line "$line" | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: $name: '$line' gave '$got', not '$wanted'"
        failures=$((failures + 1))
    fi
done

# The generated lists follow the tables, as --help does.
for command in play render export compile dump info types; do
    offered=" $(complete_line "tarnwick $command -" | tr '\n' ' ') "
    for option in $("$tarnwick" "$command" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
        if [[ $offered != *" $option "* ]]; then
            echo "FAIL: $command --help lists $option, which the completion does not offer"
            failures=$((failures + 1))
        fi
    done
done

# A file name where a command takes a show.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/show.tws"
got=$(complete_line "tarnwick info $dir/sh")
if [[ $got != "$dir/show.tws" ]]; then
    echo "FAIL: a show's file name: got '$got'"
    failures=$((failures + 1))
fi

if ((failures > 0)); then exit 1; fi
echo "ok: completion"
