#!/usr/bin/env bash
# A match against the computer started from the menus: New Game, down to Start, confirm. The arena
# replaces the title; Escape leads back to the title screen, and Escape there quits.
. "$(dirname "$0")/e2e_lib.sh"

start_at_root_menu
open_window
shot new_game
expect_window new_game
tap Down Down Down Down Down  # past the five settings to Start
tap Return
sleep 8
shot match
expect_drawn match
expect_differ root_menu match 0.5
tap space space
sleep 2
game_running || fail "the game ended during the match"
tap Escape
sleep 5
shot back_at_title
expect_drawn back_at_title
expect_differ match back_at_title 0.5
game_running || fail "leaving the match ended the game"
tap Escape
wait_exit 20
expect_status 0
expect_eq "$(options_values)" "2 0 0 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0" "the options file's values"
finish
