#!/usr/bin/env bash
# The Options window from the root menu: Shadows switched off, the window closed with Ok, the game
# quit from the title. The options file holds shadows off and every other setting as before.
. "$(dirname "$0")/e2e_lib.sh"

start_at_root_menu
tap Right
sleep 2
open_window
shot options
expect_window options
tap Right  # Shadows: On to Off
sleep 1
shot options_shadows_off
tap Down Down Down Down Down Down Down Down Down  # past the nine settings to Ok
tap Return
sleep 3
shot options_closed
expect_no_window options_closed
tap Escape
wait_exit 20
expect_status 0
expect_eq "$(options_values)" "2 0 0 0 1 1 0 0 5 1 0 0 1 0 0 0 0 0" "the options file's values"
finish
