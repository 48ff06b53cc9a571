#!/usr/bin/env bash
# The values of the New Game, Options and Special Options windows, with the longest ones chosen, at
# 1280x1024 in full screen: each value's glyphs end at one place 15 units inside the box's right
# edge, and nothing of a value or its shadow reaches the last 6 units before that edge.
. "$(dirname "$0")/e2e_lib.sh"

# 1280x1024 needs a screen that large.
own_server 1280x1024x24

# The window's box: every one of these is 340 units wide, centred at x 320, so its right edge is at
# x 490 of the 640 by 480 overlay; value lines are 27 units apart from 25 below the box's top.
BOX_RIGHT=490
# Strictly white: a value's own ink; the title behind the box shows through it dimmed.
WHITE='min(r, min(g, b)) > 0.93'
# Dark: the dense part of a shadow; the box over the darkest scene is brighter than this.
DARK='max(r, max(g, b)) < 0.2'

# overlay_x X / overlay_row Y: the pixel column of overlay x X, the pixel row of overlay y Y.
overlay_x() { awk -v x="$1" -v w="$screen_w" 'BEGIN { printf "%d\n", x * w / 640 }'; }
overlay_row() { awk -v y="$1" -v h="$screen_h" 'BEGIN { printf "%d\n", (480 - y) * h / 480 }'; }

# last_column IMAGE GEOMETRY FX: the last pixel column of the region where FX holds, counted from
# the region's left; -1 when it holds nowhere.
last_column() {
  convert "$1" -crop "$2" +repage -fx "($3) ? 1 : 0" -bordercolor black -border 1 \
    -format '%[fx:mean] %@' info: 2>/dev/null |
    awk '{ if ($1 == 0) { print -1; exit } split($2, g, /[x+]/); print g[3] + g[1] - 2 }'
}

# check_values NAME TOP LINES: the window shot as NAME (three shots, NAME_1 to NAME_3), whose box
# top is at overlay y TOP, with LINES value lines. Each line's rightmost white ink is found where
# it is white in all three shots, so that the turning 3D title, which passes behind the window's
# right edge, does not count.
check_values() {
  local name=$1 top=$2 lines=$3 i ends="" lo=99999 hi=-1
  convert "$E2E_OUT/${name}_1.png" "$E2E_OUT/${name}_2.png" "$E2E_OUT/${name}_3.png" \
    -evaluate-sequence min "$E2E_OUT/${name}_static.png"
  local from edge strip_x strip_w expected
  from=$(overlay_x 320)
  edge=$(overlay_x "$BOX_RIGHT")
  strip_x=$(overlay_x $((BOX_RIGHT - 6)))
  strip_w=$(($(overlay_x $((BOX_RIGHT - 1))) - strip_x))
  expected=$(overlay_x $((BOX_RIGHT - 15)))
  for ((i = 0; i < lines; i++)); do
    local base y0 y1 band end
    base=$(awk -v t="$top" -v i="$i" 'BEGIN { print t - 25 - 27 * i }')
    y0=$(overlay_row "$(awk -v b="$base" 'BEGIN { print b + 20 }')")
    y1=$(overlay_row "$(awk -v b="$base" 'BEGIN { print b - 2 }')")
    band="$((screen_w - from))x$((y1 - y0))+$from+$y0"
    end=$(last_column "$E2E_OUT/${name}_static.png" "$band" "$WHITE")
    [ "$end" -ge 0 ] || { fail "$name: line $i shows no white value"; continue; }
    end=$((from + end))
    ends+=" $end"
    ((end < lo)) && lo=$end
    ((end > hi)) && hi=$end
    ((end < edge)) || fail "$name: line $i's value ends at column $end, right of the box's edge at $edge"
    ((end >= expected - 5 && end <= expected + 1)) ||
      fail "$name: line $i's value ends at column $end, not at $expected (15 units inside the box)"
    local strip="${strip_w}x$((y1 - y0))+$strip_x+$y0" ink
    ink=$(count_pixels "${name}_1" "$strip" "$WHITE || $DARK")
    [ "$ink" -eq 0 ] || fail "$name: line $i has $ink pixels of its value in the last 6 units before the box's edge"
  done
  note "$name: the values end at columns$ends (expected $expected, the box's edge at $edge)"
  ((hi - lo <= 2)) || fail "$name: the values' right ends differ by $((hi - lo)) pixels"
}

# shoot_window NAME: the open window, its current line moved to the last one (the terminator, no
# value) so that every value line is white, in three shots half a second apart.
shoot_window() {
  tap Up
  sleep 1
  local k
  for k in 1 2 3; do
    shot "${1}_$k"
    sleep 0.5
  done
}

make_run_folder
# 1280x1024 in full screen, every effect off; a human opponent (and the computer's level Insane),
# 10 points, the island arena, a random puck; every special setting unlocked.
write_options 4 0 0 0 0 0 0 1 10 3 1 1 0 979148311 1641199695 746523283 1310315371 397731266
start_game -mute
wait_window 60 || finish
read -r screen_w screen_h < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
expect_eq "${screen_w}x${screen_h}" 1280x1024 "the game's window"
to_root_menu

tap Right  # Options
sleep 2
open_window
shoot_window options
tap Escape
sleep 4

tap Left  # New Game
sleep 2
open_window
shoot_window new_game
tap Escape
sleep 4

tap Left  # from the first item round to Special Options
sleep 2
open_window
shoot_window special_options
tap Escape
sleep 4

tap Escape
wait_exit 20
expect_status 0

check_values options 340 9
check_values new_game 207.5 5
check_values special_options 340 6
finish
