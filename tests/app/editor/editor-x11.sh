# What the editor's window tests share, sourced by each: a virtual X display
# (Xvfb), the editor started on it, input from xdotool and screenshots from
# ImageMagick's import, checked pixel by pixel.
#   start_editor SHOW OUTPUT_DIR   (sets window, out, failures)
# Exits 77 (skipped) without the tools, unless CI=true.

for tool in Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "no $tool (scripts/setup.sh installs it)"
        if [ "${CI:-}" = true ]; then exit 1; fi
        exit 77
    fi
done

xvfb=""
editor=""
window=""
failures=0
cleanup() {
    if [ -n "$editor" ]; then kill "$editor" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT

start_editor() {  # SHOW OUTPUT_DIR
    local show=$1
    out=$2
    # A display of our own: Xvfb picks a free number and writes it to a file.
    Xvfb -displayfd 3 -screen 0 1700x1100x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
    xvfb=$!
    local display="" _
    for _ in $(seq 100); do
        display=$(cat "$out/display" 2>/dev/null || true)
        if [ -n "$display" ]; then break; fi
        sleep 0.1
    done
    if [ -z "$display" ]; then
        echo "Xvfb did not start"
        exit 1
    fi
    export DISPLAY=":$display"
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tarnwick" edit "$show" --no-music 2>"$out/stderr.txt" &
    editor=$!
    for _ in $(seq 300); do
        window=$(xdotool search --name "Tarnwick" 2>/dev/null | head -1 || true)
        if [ -n "$window" ]; then break; fi
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "the editor's window did not open"
        cat "$out/stderr.txt"
        exit 1
    fi
    xdotool windowfocus --sync "$window" || true
    sleep 1
}

# Saves the window as NAME.png in the output folder.
screenshot() {
    sleep 0.6
    import -window "$window" "$out/$1.png"
}
# The colour of the pixel at x y of a screenshot, as "r,g,b".
pixel() {
    convert "$out/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}
expect_pixel() {  # NAME X Y WHAT TEST (a bash condition on r g b)
    local rgb r g b
    rgb=$(pixel "$1" "$2" "$3")
    IFS=, read -r r g b <<<"$rgb"
    if ! eval "$5"; then
        echo "FAIL: $4: pixel ($2, $3) of $1.png is ($rgb)"
        failures=$((failures + 1))
    fi
}
# The window's toolkit sees a click only when its press and release land in
# frames of their own; a frame drawing the show on a busy machine may take a
# while, so each click waits a little.
# As expect_pixel, the screenshot taken again for up to 15 s until the
# check holds: for what the editor takes a while to do, such as a pick.
expect_pixel_soon() {  # NAME X Y WHAT TEST
    local rgb r g b _
    for _ in $(seq 30); do
        import -window "$window" "$out/$1.png"
        rgb=$(pixel "$1" "$2" "$3")
        IFS=, read -r r g b <<<"$rgb"
        if eval "$5"; then return 0; fi
        sleep 0.5
    done
    echo "FAIL: $4: pixel ($2, $3) of $1.png is ($rgb)"
    failures=$((failures + 1))
}
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.5
}
drag() {  # X0 Y0 X1 Y1, in steps so the toolkit sees the motion
    # Slow enough that every step lands in a frame of its own, even on a
    # busy machine drawing with a software rasteriser.
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.5
    xdotool mousedown 1
    sleep 0.5
    local steps=6 i
    for i in $(seq $steps); do
        xdotool mousemove --window "$window" $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
        sleep 0.3
    done
    sleep 0.5
    xdotool mouseup 1
    sleep 0.5
}
key() { xdotool key --window "$window" "$@"; }

# Ends the test: fails when a check failed or the editor ended on its own.
finish() {
    if ! kill -0 "$editor" 2>/dev/null; then
        echo "FAIL: the editor ended on its own"
        cat "$out/stderr.txt"
        failures=$((failures + 1))
    fi
    [ "$failures" -eq 0 ] || exit 1
    echo "all checks passed"
}
