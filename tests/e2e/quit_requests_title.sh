#!/usr/bin/env bash
# Ending the game from outside at the title screen, as a terminal or a window manager does: each quit
# signal and the window's close button end it as Escape does, within a few seconds, with status 0
# and the options file written with a setting changed just before. A signal during start-up ends it
# as soon as it runs; a second signal kills a game that has not ended at the first.
. "$(dirname "$0")/e2e_lib.sh"

for how in TERM INT HUP close; do
  note "$how in the New Game window"
  new_game_with_10_points
  quit_from_outside "$how"
  wait_exit 5
  expect_status 0
  expect_no_err "Shutting down Allegro"
  expect_eq "$(options_values)" "$DEFAULTS_WITH_10_POINTS" "the options file after $how"
  mv "$E2E_OUT/game.err" "$E2E_OUT/$how.err"
done

# handlers_installed: the game (not the shell that starts it) catches SIGHUP, which only the game's
# own handler does.
handlers_installed() {
  [ "$(readlink "/proc/$game_pid/exe" 2>/dev/null)" = "$(readlink -f "$KORVANADE")" ] || return 1
  local caught
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null)
  [ -n "$caught" ] && (( 16#$caught & 1 ))
}

note "TERM during start-up"
make_run_folder
rm -f "$run_dir/korvanade.cfg"
start_game -mute
start=$SECONDS
while game_running && ! handlers_installed && [ $((SECONDS - start)) -lt 20 ]; do
  sleep 0.02
done
quit_from_outside TERM
wait_exit 20
expect_status 0
expect_eq "$(options_values)" "2 0 0 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0" "the options file after TERM at start"
mv "$E2E_OUT/game.err" "$E2E_OUT/startup.err"

note "HUP and TERM to a game that cannot run in between"
rm -f "$run_dir/korvanade.cfg"
start_at_root_menu
kill -STOP "$game_pid"
kill -HUP "$game_pid"
kill -TERM "$game_pid"
kill -CONT "$game_pid"
wait_exit 5
# The second of the two to be handled is the signal the game dies of.
[ "$game_status" = $((128 + 1)) ] || [ "$game_status" = $((128 + 15)) ] ||
  fail "exit status $game_status, expected death by SIGHUP or SIGTERM"
[ ! -e "$run_dir/korvanade.cfg" ] || fail "a game killed by a signal wrote its options file"
finish
