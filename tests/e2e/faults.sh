#!/usr/bin/env bash
# What a player sees when the game's files are wrong: a missing or damaged scene ends the start with
# the game loop's or the title's init error, naming the file, and status 1; a missing model is an
# unhandled exception and an abort; a game started from a folder without its data says where to
# start it from; an options file with one bad value warns, starts with that value at its default
# and keeps every other value.
. "$(dirname "$0")/e2e_lib.sh"

note "a missing arena scene"
make_run_folder scenes/korvanade_board.tg7
start_game -mute
wait_exit 30
expect_status 1
expect_err "Error during gameloop init:  data/scenes/korvanade_board.tg7: No such file or directory"
mv "$E2E_OUT/game.err" "$E2E_OUT/missing_scene.err"

note "a damaged title scene"
make_run_folder scenes/intro_screen.tg7
echo "not a scene" >"$run_dir/data/scenes/intro_screen.tg7"
start_game -mute
wait_exit 30
expect_status 1
expect_err "Error during title init:  data/scenes/intro_screen.tg7: Formatting error!"
mv "$E2E_OUT/game.err" "$E2E_OUT/damaged_title_scene.err"

note "started from a folder without the game's data"
elsewhere="$run_dir/elsewhere"
mkdir -p "$elsewhere"
(cd "$elsewhere" && HOME=$run_dir exec "$KORVANADE" -mute >"$E2E_OUT/game.out" 2>"$E2E_OUT/game.err") &
game_pid=$!
wait_exit 10
expect_status 1
expect_err "The game's data (data/fonts/game_font.ttf) was not found in the working folder $elsewhere."
expect_err "Start the game from the folder that holds data/"
expect_no_err "Unhandled exception"
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from"
mv "$E2E_OUT/game.err" "$E2E_OUT/no_data.err"

note "a missing model"
make_run_folder models/ball_gun.mm3d
start_game -mute
wait_exit 30
expect_status $((128 + 6))  # SIGABRT
expect_err "Unhandled exception!"
mv "$E2E_OUT/game.err" "$E2E_OUT/missing_model.err"

note "an options file with a score of 7 to play to"
# 640x480; stenciling and reflections on, shadows off, lightning on, environment mapping off; a human
# opponent, 7 points (no such choice), level 2, the island arena, a random puck; windowed; four
# settings unlocked by their words and the fifth word wrong.
make_run_folder
write_options 1 1 1 0 1 0 0 1 7 2 1 1 1 979148311 1641199695 746523283 12345 397731266
start_game -mute
wait_window || finish
expect_err "Warning:  error reading config!!  GameOptions::GameOptions()"
sleep 3
shot title_with_bad_value
tap Escape
wait_exit 20
expect_status 0
expect_eq "$(options_values)" "1 1 1 0 1 0 0 1 5 2 1 1 1 979148311 1641199695 746523283 0 397731266" \
  "the options file's values"
finish
