#!/usr/bin/env bash
# Ending the game from outside during a match started from the menus: each quit signal and the
# window's close button end it as Escape from the title does, within a few seconds, with status 0
# and the options file written with the match's 10 points to play to. The requests come at
# different moments: while the arena fades in, during the intro flight and in play.
. "$(dirname "$0")/e2e_lib.sh"

# How, seconds after Start, and the moment that is.
cases=(
  "TERM 1 while the arena fades in"
  "INT 4 during the intro flight"
  "HUP 8 in play"
  "close 8 in play"
)
for c in "${cases[@]}"; do
  read -r how seconds moment <<<"$c"
  note "$how $moment"
  new_game_with_10_points
  tap Down Down Down Down Down  # past the five settings to Start
  tap Return
  sleep "$seconds"
  game_running || fail "the game ended before the $how"
  quit_from_outside "$how"
  wait_exit 5
  expect_status 0
  expect_no_err "Shutting down Allegro"
  expect_eq "$(options_values)" "$DEFAULTS_WITH_10_POINTS" "the options file after $how $moment"
  mv "$E2E_OUT/game.err" "$E2E_OUT/$how.err"
done
finish
