#!/usr/bin/env bash
# The editor's window for real: a virtual X display (Xvfb), input from
# xdotool, screenshots from ImageMagick's import. It scrubs, selects a clip
# and an operator, drags a colour, moves a clip on the beat grid, saves,
# undoes, picks an operator in the preview, and checks the pictures and the
# saved text.
#   EditorWindowTest.sh TARNWICK FIXTURE OUTPUT_DIR
# Exits 77 (skipped) without the tools (editor-x11.sh), unless CI=true.
set -euo pipefail

tarnwick=$1
fixture=$2
out=$3

source "$(dirname "$0")/editor-x11.sh"

rm -rf "$out"
mkdir -p "$out"
cp "$fixture" "$out/show.tws"
show="$out/show.tws"
start_editor "$show" "$out"

expect_text() {  # WHAT PATTERN
    if ! grep -qE "$2" "$show"; then
        echo "FAIL: $1: the saved source has no line matching '$2'"
        grep -n "color\|clip" "$show" || true
        failures=$((failures + 1))
    fi
}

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
expect_pixel_soon picked 500 812 "the pick selects the orange layer" '[ $r -gt 180 ] && [ $g -gt 120 ] && [ $b -lt 80 ]'
expect_pixel picked 90 812 "the canvas is no longer selected" '[ $r -lt 100 ]'

finish
