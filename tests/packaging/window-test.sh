#!/usr/bin/env bash
# window-test.sh x11|wayland TARNWICK: the player in a real window on a
# virtual X server (Xvfb), on X11 itself or through a Wayland compositor
# (weston) shown there, with SDL's video driver of that name.
#
# Two runs of the built-in show, single-sampled at 320 x 240 and Poor
# quality: the last seconds, which end on their own; then a bright stretch,
# photographed from the screen once it has played a few seconds (the screen
# behind the window is black, so a lit screen is the player's picture), and
# ended with Escape. Each must exit with code 0 and print nothing.
#
# weston runs on its X11 backend: its headless backend offers no input seat,
# and SDL 2.26's Wayland driver crashes while starting on a compositor
# without one. The X11 backend gives a seat whose keyboard is Xvfb's, so the
# Escape xdotool types there reaches the player as a Wayland key press.
set -euo pipefail
system=$1
tarnwick=$2
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($system): $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; } >&2
    done
    exit 1
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
}

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -br -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for '[ -s "$work/display" ]' 60 || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

player_environment=(env SDL_VIDEODRIVER="$system")
if [ "$system" = wayland ]; then
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # The desktop shell keeps the window's own size and gives it the
    # keyboard; its background is made black and its panel left out.
    printf '[shell]\nbackground-color=0xff000000\npanel-position=none\n' >"$work/weston.ini"
    weston --backend=x11-backend.so --use-pixman --config="$work/weston.ini" --idle-time=0 \
        --socket=tarnwick-test --width=640 --height=480 >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for '[ -S "$XDG_RUNTIME_DIR/tarnwick-test" ]' 60 || fail "weston did not start"
    # Without DISPLAY nothing of the player can reach X11 directly.
    player_environment=(env -u DISPLAY WAYLAND_DISPLAY=tarnwick-test SDL_VIDEODRIVER=wayland)
fi

settings=(--no-dialog --windowed --width 320 --height 240 --quality 0 --sampling 0 --no-music)

# The share of the screen the player lights, and its colours (screen-lit.py).
screen_is_lit() {
    xwd -root -silent >"$work/screen.xwd" && python3 "$here/screen-lit.py" "$work/screen.xwd" >"$work/lit.log" 2>&1
}

# Waits up to $2 seconds for process $1 to end; its exit code is in $status.
wait_exit() {
    local deadline=$((SECONDS + $2))
    while kill -0 "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
    status=0
    wait "$1" || status=$?
}

cd "$work"

# The show's last seconds: it ends by itself.
"${player_environment[@]}" "$tarnwick" play "${settings[@]}" --start 160 >"$work/end.log" 2>&1 &
player=$!
pids+=($player)
wait_exit "$player" 240 || fail "the show did not end by itself"
[ "$status" -eq 0 ] || fail "the show's end gave exit code $status"
[ ! -s "$work/end.log" ] || fail "the player printed at the show's end"

# A bright stretch, photographed and ended with Escape.
"${player_environment[@]}" "$tarnwick" play "${settings[@]}" --start 64 >"$work/escape.log" 2>&1 &
player=$!
pids+=($player)
wait_for 'screen_is_lit || ! kill -0 "$player" 2>/dev/null' 180 || fail "the screen stayed black"
if ! kill -0 "$player" 2>/dev/null; then
    wait_exit "$player" 1 || true
    fail "the player ended with code $status before it drew"
fi
sleep 5
kill -0 "$player" 2>/dev/null || fail "the player ended before Escape"
screen_is_lit || fail "the screen went black while playing: $(cat "$work/lit.log")"
cat "$work/lit.log"
if [ "$system" = x11 ]; then
    window=$(xdotool search --name Tarnwick | head -n 1)
    [ -n "$window" ] || fail "no window titled Tarnwick"
    xdotool windowfocus --sync "$window"
else
    # The keyboard goes where the pointer is: onto weston's window, which
    # fills the screen.
    xdotool mousemove 320 240
fi
xdotool key Escape
wait_exit "$player" 60 || fail "Escape did not end the player"
[ "$status" -eq 0 ] || fail "Escape gave exit code $status"
[ ! -s "$work/escape.log" ] || fail "the player printed"
echo "ok ($system): played, drew and ended with code 0"
