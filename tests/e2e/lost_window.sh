#!/usr/bin/env bash
# The game's window or X display gone from under it: the game ends within a few seconds with a
# message and status 1, and keeps the settings changed before in the options file. First the window
# is destroyed by another program (after a change of resolution, which gives the game a new window
# and must not end it), then the X server itself, one that this test starts and stops, goes away.
. "$(dirname "$0")/e2e_lib.sh"

note "the window destroyed after a change of resolution"
rm -f "$run_dir/korvanade.cfg"
start_at_root_menu
tap Right
sleep 2
open_window
tap Down Down Down Down Down Down Down  # to Video resolution
tap Left                                # 800x600 to 640x480: a new mode and a new window
sleep 4
game_running || fail "the change of resolution ended the game"
window=$(xdotool search --onlyvisible --name '^Korvanade$' 2>/dev/null | head -n 1)
shot at_640x480
xdotool windowclose "$window" || fail "the window could not be destroyed"
wait_exit 5
expect_status 1
expect_err "The game's window was destroyed from outside"
expect_eq "$(options_values)" "1 0 0 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0" "the options file after the window went"
mv "$E2E_OUT/game.err" "$E2E_OUT/window_destroyed.err"

note "the X server gone"
own_server=
trap '[ -n "$own_server" ] && kill "$own_server" 2>/dev/null; cleanup' EXIT
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension GLX 3>"$fifo" >/dev/null 2>&1 &
own_server=$!
display=
read -r -t 20 display <"$fifo" || true
rm -f "$fifo"
[ -n "$display" ] || { fail "the test's own X server did not start"; finish; }
export DISPLAY=":$display"
xset r off
new_game_with_10_points
kill "$own_server"
wait "$own_server" 2>/dev/null
own_server=
wait_exit 5
expect_status 1
expect_err "The connection to the X display :$display was lost"
expect_eq "$(options_values)" "$DEFAULTS_WITH_10_POINTS" "the options file after the server went"
finish
