#!/usr/bin/env bash
# The editor's window for real: a virtual X display (Xvfb), input from
# xdotool, screenshots from ImageMagick's import. It scrubs, selects a clip
# and an operator, drags a colour, moves a clip on the beat grid, saves,
# undoes, picks an operator in the preview, and checks the pictures and the
# saved text.
#   EditorWindowTest.sh TARNWICK FIXTURE OUTPUT_DIR
# Exits 77 (skipped) without the tools, unless CI=true.
set -euo pipefail

tarnwick=$1
fixture=$2
out=$3

for tool in Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "no $tool (scripts/setup.sh installs it)"
        if [ "${CI:-}" = true ]; then exit 1; fi
        exit 77
    fi
done

rm -rf "$out"
mkdir -p "$out"
cp "$fixture" "$out/show.tws"
show="$out/show.tws"

# A display of our own: Xvfb picks a free number and writes it to a file.
Xvfb -displayfd 3 -screen 0 1700x1100x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
xvfb=$!
display=""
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
editor=""
cleanup() {
    if [ -n "$editor" ]; then kill "$editor" 2>/dev/null || true; fi
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tarnwick" edit "$show" --no-music 2>"$out/stderr.txt" &
editor=$!
window=""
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

shot=0
# Saves the window as NAME.png in the output folder.
screenshot() {
    sleep 0.6
    import -window "$window" "$out/$1.png"
}
# The colour of the pixel at x y of a screenshot, as "r,g,b".
pixel() {
    convert "$out/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}
failures=0
expect_pixel() {  # NAME X Y WHAT TEST (a bash condition on r g b)
    local rgb r g b
    rgb=$(pixel "$1" "$2" "$3")
    IFS=, read -r r g b <<<"$rgb"
    if ! eval "$5"; then
        echo "FAIL: $4: pixel ($2, $3) of $1.png is ($rgb)"
        failures=$((failures + 1))
    fi
}
expect_text() {  # WHAT PATTERN
    if ! grep -qE "$2" "$show"; then
        echo "FAIL: $1: the saved source has no line matching '$2'"
        grep -n "color\|clip" "$show" || true
        failures=$((failures + 1))
    fi
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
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

# Window 1600 x 1000: the preview shows the show's centre at (448, 270); the
# timeline fits the show's 16 s from x 72 at 95 pixels a second, tracks at
# y 576 and 598; the graph's first box (the clip's deepest operator) at
# (16, 795).
PREVIEW_X=448
PREVIEW_Y=270
# The green of the parameters panel's colour row once the canvas is selected.
GREEN_X=1130
GREEN_Y=89

screenshot start
expect_pixel start $PREVIEW_X $PREVIEW_Y "black before the orange clip" '[ $r -lt 20 ] && [ $g -lt 20 ] && [ $b -lt 20 ]'

# Scrub to 3 s on the ruler: the orange clip plays.
click 357 555
screenshot scrubbed
expect_pixel scrubbed $PREVIEW_X $PREVIEW_Y "orange at 3 s" '[ $r -gt 240 ] && [ $g -gt 110 ] && [ $g -lt 145 ] && [ $b -lt 20 ]'

# Select the orange clip: it turns amber, its operators fill the graph.
click 547 598
screenshot selected
expect_pixel selected 600 603 "the selected clip is amber" '[ $r -gt 180 ] && [ $g -gt 120 ] && [ $g -lt 160 ] && [ $b -lt 80 ]'
expect_pixel selected 20 813 "the graph shows a box" '[ $r -gt 40 ] && [ $r -lt 80 ]'

# Select the canvas in the graph and drag its colour's green to the left.
click 90 812
screenshot canvas
expect_pixel canvas 90 812 "the canvas is selected in the graph" '[ $r -gt 180 ] && [ $b -lt 80 ]'
drag "$GREEN_X" "$GREEN_Y" $((GREEN_X - 120)) "$GREEN_Y"
screenshot dragged
expect_pixel dragged $PREVIEW_X $PREVIEW_Y "less green live" '[ $r -gt 240 ] && [ $g -lt 60 ] && [ $b -lt 20 ]'

key ctrl+s
sleep 0.5
expect_text "the dragged colour saved" '^    BitmapToRender \{ Canvas paint \{ width = 4 height = 4 color = #ff[0-3][0-9a-f]00ff \} \}$'

# Move the clip one bar later by its body: it snaps to bar 2 .. bar 5.
drag 547 598 737 598
key ctrl+s
sleep 0.5
expect_text "the moved clip saved on the beat" '^    track \{ clip orange from bar 2 to bar 5 \}$'

# Undo both edits and save: the file is the fixture again, byte for byte.
key ctrl+z
key ctrl+z
key ctrl+s
sleep 0.5
if ! cmp -s "$fixture" "$show"; then
    echo "FAIL: undoing every edit gives the original bytes back"
    diff "$fixture" "$show" || true
    failures=$((failures + 1))
fi
screenshot undone
expect_pixel undone $PREVIEW_X $PREVIEW_Y "orange again after undo" '[ $r -gt 240 ] && [ $g -gt 110 ] && [ $g -lt 145 ]'

# Pick in the preview: the orange layer drew the pixel, so it is selected
# in the graph in place of the canvas.
click 90 812
screenshot canvas-again
click "$PREVIEW_X" "$PREVIEW_Y"
screenshot picked
expect_pixel picked 500 812 "the pick selects the orange layer" '[ $r -gt 180 ] && [ $g -gt 120 ] && [ $b -lt 80 ]'
expect_pixel picked 90 812 "the canvas is no longer selected" '[ $r -lt 100 ]'

if ! kill -0 "$editor" 2>/dev/null; then
    echo "FAIL: the editor ended on its own"
    cat "$out/stderr.txt"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
