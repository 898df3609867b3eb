#!/usr/bin/env bash
# package-test.sh BUILD_DIR: makes the Debian package of the build with
# cpack, unpacks it into a folder of its own (dpkg -x: nothing reaches the
# system) and checks what a user gets. Its dependencies are worked out
# (shlibdeps); the unpacked program answers --help and --version and draws
# a frame of the built-in show from a folder outside the build tree; the
# manual page renders without warnings and names every option the program's
# --help lists; the desktop entry validates and starts an installed program
# with an installed icon; the bash completion registers itself and completes
# commands.
set -euo pipefail
build=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
deb=$(find "$work/package" -maxdepth 1 -name 'tarnwick_*.deb')
[ -n "$deb" ] || fail "no tarnwick_*.deb in $work/package"

# Worked out from the program's libraries, not written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libegl1 libpng16-16 libvorbis0a libc6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
tarnwick="$root/usr/bin/tarnwick"
for file in usr/bin/tarnwick usr/share/man/man1/tarnwick.1.gz usr/share/applications/tarnwick.desktop \
    usr/share/bash-completion/completions/tarnwick usr/share/icons/hicolor/48x48/apps/tarnwick.png; do
    [ -e "$root/$file" ] || fail "the package has no /$file"
done

# Run from a folder of its own, with nothing of the build beside it.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$tarnwick" --help | grep -q '^usage: tarnwick' || fail "--help printed no usage"
"$tarnwick" --version | grep -q '^tarnwick ' || fail "--version printed no version"
"$tarnwick" render --out frame.png --time 70 --width 160 --height 120 --quality 0 --sampling 0 >"$work/render.log" 2>&1 ||
    { cat "$work/render.log" >&2; fail "render failed"; }
python3 "$here/screen-lit.py" frame.png || fail "the rendered frame is blank"

# The manual page renders without a warning from groff and lists what each
# command's --help lists.
manual="$root/usr/share/man/man1/tarnwick.1.gz"
MANWIDTH=80 man --warnings -l "$manual" >"$work/manual.txt" 2>"$work/manual-warnings.txt" || fail "man -l failed"
[ ! -s "$work/manual-warnings.txt" ] || { cat "$work/manual-warnings.txt" >&2; fail "the manual page has warnings"; }
grep -q '^NAME' "$work/manual.txt" || fail "the manual page has no NAME section"
# man hyphenates long words at the line's end; options are read whole from
# the page joined into one line, hyphens at line ends undone.
manual_text=$(sed -E 's/‐$//; s/-$//' "$work/manual.txt" | tr -s ' \n' ' ')
for command in $("$tarnwick" help | awk '/^  [a-z]+ / {print $1}'); do
    [[ $manual_text == *"tarnwick $command"* ]] || fail "the manual page has no command $command"
    for option in $("$tarnwick" "$command" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
        [[ $manual_text == *"$option"* ]] || fail "the manual page lacks $option of $command"
    done
done

# The desktop entry: valid, starting the installed program, with its icon.
entry="$root/usr/share/applications/tarnwick.desktop"
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate: $validation"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/usr/bin/$program" ] || fail "the desktop entry starts '$program', which the package lacks"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -e "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the desktop entry's icon '$icon' is not installed"

# The completion as bash-completion loads it.
completion="$root/usr/share/bash-completion/completions/tarnwick"
registered=$(bash -c "source '$completion'; complete -p tarnwick") || fail "the completion does not load"
[ "$registered" = "complete -F _tarnwick tarnwick" ] || fail "the completion registers '$registered'"
commands=$(bash -c "source '$completion'; COMP_LINE='tarnwick '; COMP_POINT=9; COMP_WORDS=(tarnwick ''); COMP_CWORD=1;
                    _tarnwick tarnwick '' tarnwick; echo \"\${COMPREPLY[*]}\"")
[[ $commands == *"render"* && $commands == *"play"* ]] || fail "the completion offers '$commands' as commands"

echo "ok: $(basename "$deb") ($(stat -c %s "$deb") bytes), Depends: $depends"
