#!/usr/bin/env bash
# A two-player match to 5 with a centred puck, started with -skiptitle. Player 1 fires every 0.3 s
# straight ahead while player 2 never moves; player 1 wins 5-0 (player 2's score stays 0) and its
# winner text shows. Escape leads to the title and Escape there quits; the options file keeps the
# settings it was given.
. "$(dirname "$0")/e2e_lib.sh"

# 800x600; shadows, lightning and environment mapping on; a human opponent, 5 points, level 1,
# the storm arena, a centred puck; windowed.
prepared="2 0 0 1 1 1 0 1 5 1 0 0 1 0 0 0 0 0"
make_run_folder
write_options $prepared
start_game -skiptitle -mute
wait_window || finish
sleep 7  # the camera's flight down to the board
shot match_start

# The winner text: "Player 1" in blue and "wins" in yellow across the far end of the board.
winner_text_shows() {
  local blue yellow
  blue=$(count_pixels "$1" "$WINNER_TEXT" 'b > 0.6 && r < 0.35 && g < 0.45')
  yellow=$(count_pixels "$1" "$WINNER_TEXT" 'r > 0.7 && g > 0.6 && b < 0.35')
  note "$1: $blue blue and $yellow yellow pixels where the winner text shows"
  [ "$blue" -gt 2000 ] && [ "$yellow" -gt 300 ]
}
winner_text_shows match_start && fail "the winner text shows at the start"

# Each score shows for a while after a goal. Every time player 2's shows, it must be a 0.
mask_pixels() { convert "$E2E_OUT/$1.png" -format '%[fx:round(mean*w*h)]' info:; }
sightings=0
check_player2_score() {
  red_mask "$1" "$PLAYER2_SCORE" player2_score
  if [ "$(mask_pixels player2_score)" -gt 150 ]; then
    sightings=$((sightings + 1))
    cp "$E2E_OUT/$1.png" "$E2E_OUT/score_shown_$sightings.png"
    mv "$E2E_OUT/player2_score.png" "$E2E_OUT/player2_score_$sightings.png"
    expect_zero "player2_score_$sightings"
  fi
}

won=
start=$SECONDS
while [ -z "$won" ] && [ $((SECONDS - start)) -lt 150 ] && game_running; do
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool keydown space
    sleep 0.1
    xdotool keyup space
    sleep 0.2
  done
  shot playing
  if winner_text_shows playing; then
    won=$((SECONDS - start))
  else
    check_player2_score playing  # the winner text can sweep over the score
  fi
done
[ -n "$won" ] || fail "no winner text after $((SECONDS - start))s of firing"
note "the winner text showed after ${won:-no}s; player 2's score was seen $sightings times"
[ "$sightings" -gt 0 ] || fail "player 2's score never showed"
sleep 2
shot winner
winner_text_shows winner || fail "the winner text went away"

tap Escape
sleep 5
shot back_at_title
expect_differ winner back_at_title 0.5
game_running || fail "leaving the match ended the game"
tap Escape
wait_exit 20
expect_status 0
expect_eq "$(options_values)" "$prepared" "the options file's values"
finish
