#!/usr/bin/env bash
# player-x11.sh TARNWICK WORK_DIR: the real player on an X server of its own
# (Xvfb), driven by key presses (xdotool): the setup dialog answers the
# keyboard, and play --watch goes on through a bad reload whose error is
# longer than the overlay can draw whole and through the end of its music.
set -euo pipefail
tarnwick=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
    echo "FAILED: $*" >&2
    for file in *.err; do
        [ -f "$file" ] && { echo "--- $file:" >&2; head -c 2000 "$file" >&2; echo >&2; }
    done
    exit 1
}

# Xvfb names the display it found free.
exec 3> >(cat >display)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>xvfb.log &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    if [ -n "${player:-}" ]; then kill "$player" 2>/dev/null || true; fi
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s display ] && break; sleep 0.1; done
[ -s display ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 display)
export SDL_VIDEODRIVER=x11

# The id of the window showing a title, waiting for it; pressed keys go to it.
window() { timeout 30 xdotool search --sync --onlyvisible --name "Velmora::7::Tarnwick" | tail -n1; }
# A window is shown a moment before its program reads events.
keys() {
    local id=$1
    shift
    sleep 0.5
    xdotool windowfocus --sync "$id" key --delay 100 "$@"
}
# Waits up to $2 seconds for the player $1 to end: status is then its exit
# code, or "running".
ended() {
    status=running
    for _ in $(seq $(($2 * 10))); do
        if ! kill -0 "$1" 2>/dev/null; then
            status=0
            wait "$1" || status=$?
            return
        fi
        sleep 0.1
    done
}

# A show filling the screen with the bitmap $1 for $2 seconds.
show() {
    cat >show.tws.new <<SHOW
RenderTarget screen { toTexture = 0 }
Layer2D shown { blendSrc = 1 blendDst = 0 fillWidth = 1 BitmapToRender { $1 } }
timeline { track { clip screen from 0 to $2 } track { clip shown from 0 to $2 } }
SHOW
    mv show.tws.new show.tws
}
show 'Canvas { width = 4 height = 4 color = #ff8000ff }' 100

# Escape in the dialog: nothing plays.
"$tarnwick" play --project show.tws --no-music 2>escape.err &
player=$!
keys "$(window)" Escape
ended $player 10; [ "$status" = 0 ] || fail "Escape in the setup dialog did not end the program with code 0"

# Up from 1024x768 in the windowed list is 800x600; Tab four times reaches
# the full-screen box, Space unticks it, Return starts.
"$tarnwick" play --project show.tws --no-music 2>start.err &
player=$!
dialog=$(window)
dialogGeometry=$(xdotool getwindowgeometry "$dialog" | grep Geometry)
keys "$dialog" Tab Tab Tab Tab space Shift+Tab Shift+Tab Shift+Tab Shift+Tab Up Return
# The show's window may reuse the dialog's id: it is told apart by its size.
shown=
for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name "Velmora::7::Tarnwick" 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | grep Geometry || true)
        [ -n "$geometry" ] && [ "$geometry" != "$dialogGeometry" ] && shown=$id
    done
    [ -n "$shown" ] && break
    sleep 0.1
done
[ -n "$shown" ] || fail "Return in the setup dialog did not start the show"
[[ $geometry == *800x600* ]] || fail "the show's window is not the 800x600 chosen with the keys: $geometry"
keys "$shown" q
ended $player 10; [ "$status" = 0 ] || fail "q did not end the show with code 0"

# Watching: a bad version, then the end of a 1 s show, then a good version.
show 'Canvas { width = 4 height = 4 color = #ff8000ff }' 1
"$tarnwick" play --project show.tws --watch --no-music --no-dialog --windowed --width 320 --height 240 \
    2>watch.err &
player=$!
shown=$(window)
sleep 1
long=$(head -c 20000 /dev/zero | tr '\0' 'q')
show "ExternalBitmap { image = png(\"$long.png\") }" 1
for _ in $(seq 300); do grep -q "last good version" watch.err && break; sleep 0.1; done
grep -qF "$long.png" watch.err || fail "the whole error did not reach standard error"
sleep 2
ended $player 0; [ "$status" = running ] || fail "the player ended after a long reload error or at the end of the show"
show 'Canvas { width = 4 height = 4 color = #0000ffff }' 1
for _ in $(seq 300); do grep -q ": reloaded" watch.err && break; sleep 0.1; done
grep -qxF "tarnwick: show.tws: reloaded" watch.err || fail "no line said the good version was reloaded"
keys "$shown" q
ended $player 10; [ "$status" = 0 ] || fail "q did not end the watched show with code 0"
echo "passed"
