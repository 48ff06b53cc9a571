#!/usr/bin/env bash
# The command-line flags: -show_fps draws the frame counter, sound plays unless -mute, an unknown
# flag is reported and the game starts anyway, and -fullscreen under this X server either runs or
# ends with the graphics mode error, never hangs. The options file's window mode wins over the flag.
. "$(dirname "$0")/e2e_lib.sh"

# The frame counter's white text in the window's bottom-left corner.
FPS_CORNER=110x14+0+585
counter_pixels() { count_pixels "$1" "$FPS_CORNER" 'r > 0.9 && g > 0.9 && b > 0.9'; }

make_run_folder
note "-show_fps and an unknown flag, with sound"
start_game -show_fps -bogus
wait_window || finish
sleep 4
shot show_fps
tap Escape
wait_exit 20
expect_status 0
expect_err "Unknown command line argument:  -bogus"
with_counter=$(counter_pixels show_fps)
sound_on=$(sound_values)

note "-mute"
start_game -mute
wait_window || finish
sleep 4
shot mute
tap Escape
wait_exit 20
expect_status 0
expect_no_err "Unknown command line argument"
without_counter=$(counter_pixels mute)
sound_off=$(sound_values)

note "frame counter pixels: $with_counter with -show_fps, $without_counter without"
[ "$with_counter" -gt 40 ] && [ "$without_counter" -lt 10 ] || fail "-show_fps does not show the counter alone"
note "sample values sent to the sound device: $sound_on with sound, $sound_off muted"
[ "$sound_on" -gt 100 ] || fail "the game played no music"
[ "$sound_off" -eq 0 ] || fail "-mute still played sound"

note "-fullscreen without an options file"
rm -f "$run_dir/korvanade.cfg"
start_game -fullscreen -mute
if window_shows 40; then
  sleep 2
  shot fullscreen
  expect_drawn fullscreen
  tap Escape
  wait_exit 20
  expect_status 0
  expect_eq "$(sed -n 14p "$run_dir/korvanade.cfg")" "0" "the window mode written after a full-screen run"
else
  # Only the graphics mode error may end the game before it shows a frame.
  note "no full-screen frame: $why"
  wait_exit 5
  expect_status 1
  expect_err "Error setting graphics mode:"
fi

note "-fullscreen with an options file that says windowed at 640x480"
prepared="1 0 0 1 1 1 0 1 10 2 0 0 1 0 0 0 0 0"
write_options $prepared
start_game -fullscreen -mute
wait_window || finish
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
expect_eq "$geometry" "640x480" "the window's size"
tap Escape
wait_exit 20
expect_status 0
expect_eq "$(options_values)" "$prepared" "the options file's values"
finish
