#!/usr/bin/env bash
# The author's whole round in the editor's window, for real on a virtual
# display: pick the operator behind a pixel (a scene's mesh, then a 2D
# layer), drag the layer's colour, drag a key of its curve, move its clip a
# bar on the beat grid, save, and see git diff show exactly those changes,
# the included file untouched.
#   EditorFlowTest.sh TARNWICK FIXTURE_DIR OUTPUT_DIR
# Exits 77 (skipped) without the tools (editor-x11.sh, git), unless CI=true.
set -euo pipefail

tarnwick=$1
fixtures=$2
out=$3

if ! command -v git >/dev/null; then
    echo "no git"
    if [ "${CI:-}" = true ]; then exit 1; fi
    exit 77
fi
source "$(dirname "$0")/editor-x11.sh"

rm -rf "$out"
mkdir -p "$out/show"
cp "$fixtures/flow.tws" "$fixtures/flow-scene.tws" "$out/show/"
git -C "$out/show" init -q
git -C "$out/show" add .
git -C "$out/show" -c user.name=test -c user.email=test@localhost commit -qm "the show as written"
start_editor "$out/show/flow.tws" "$out"

amber='[ $r -gt 180 ] && [ $g -gt 120 ] && [ $g -lt 160 ] && [ $b -lt 80 ]'

# Window 1600 x 1000. At 3 s the preview shows the red cube at (361, 268)
# and the yellow badge at (647, 219); the timeline fits 16 s from x 72 at
# 95 pixels a second, the view's track at y 598 and the badge's at 663.
click 357 555
expect_pixel_soon scrubbed 647 219 "the badge at 3 s" '[ $r -gt 240 ] && [ $g -gt 180 ] && [ $b -lt 40 ]'

# The cube's pixel picks the scene's mesh: its clip and its box in the graph.
click 361 268
expect_pixel_soon cube 202 835 "the cube's pixel selects its MeshToScene" "$amber"
expect_pixel cube 576 598 "the cube's pixel selects the scene's clip" "$amber"

# The badge's pixel picks the layer.
click 647 219
expect_pixel_soon badge 500 812 "the badge's pixel selects the layer" "$amber"
expect_pixel badge 600 663 "the badge's pixel selects the badge's clip" "$amber"

# Drag the green of the layer's colour down: the badge turns orange.
drag 1130 192 1010 192
expect_pixel_soon coloured 647 219 "less green in the badge" '[ $r -gt 240 ] && [ $g -lt 180 ]'

# Show the curve of the badge's height and drag its last key (8 s, at
# (1544, 930)) to 6 s, bar 3, and a little higher.
click 1136 53
expect_pixel_soon curve 1544 930 "the curve's last key" '[ $r -gt 200 ] && [ $g -gt 200 ] && [ $b -gt 200 ]'
drag 1544 930 1392 900

# Move the badge's clip one bar later by its body.
drag 345 663 535 663
key ctrl+s
sleep 1
screenshot saved

changes=$(git -C "$out/show" diff -U0 --no-color -- flow.tws | grep -E '^[-+] ' || true)
echo "$changes" >"$out/changes.txt"
expect_change() {  # WHAT PATTERN
    if ! grep -qE "$2" <<<"$changes"; then
        echo "FAIL: $1: no changed line matches '$2'"
        failures=$((failures + 1))
    fi
}
expect_change "the colour was" '^-    color = #ffffffff$'
expect_change "the dragged colour" '^\+    color = #ff[0-9a-f]{2}ffff$'
expect_change "the curve was" '^-    position = .*\{ 0 -> 0; bar 4 -> 0\.3 \}\)$'
expect_change "the key moved to bar 3" \
    '^\+    position = \(curve step hold hold \{ 0 -> 0\.25 \}, curve linear hold hold \{ 0 -> 0; bar 3 -> [0-9.]+ \}\)$'
expect_change "the clip was" "^-    track \\{ clip badge from 0 to bar 4 \\}   # the badge's own track$"
expect_change "the clip moved a bar" "^\\+    track \\{ clip badge from bar 1 to bar 5 \\}   # the badge's own track$"
if [ "$(wc -l <<<"$changes")" -ne 6 ]; then
    echo "FAIL: git diff shows other changes than those three lines:"
    cat "$out/changes.txt"
    failures=$((failures + 1))
fi
if ! git -C "$out/show" diff --quiet -- flow-scene.tws; then
    echo "FAIL: the included file changed"
    git -C "$out/show" diff -- flow-scene.tws
    failures=$((failures + 1))
fi
finish
