#!/usr/bin/env bash
# A first start: no options file, the title screen, Escape. The game ends normally and writes the
# options file with the default settings.
. "$(dirname "$0")/e2e_lib.sh"

make_run_folder
start_game -mute
wait_window || finish
sleep 3
shot title
expect_drawn title
tap Escape
wait_exit 20
expect_status 0
expect_no_err "Warning"
[ -f "$run_dir/korvanade.cfg" ] || fail "no options file was written"
expect_eq "$(head -n 1 "$run_dir/korvanade.cfg")" "// Korvanade config file" "the options file's first line"
# 800x600; stenciling and reflections off; shadows, lightning and environment mapping on; no vsync; the
# computer opponent, 5 points, level 1, the storm arena, a centred puck; windowed; nothing unlocked.
expect_eq "$(options_values)" "2 0 0 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0" "the options file's values"
[ ! -e "$run_dir/korvanade.cfg.tmp" ] || fail "the temporary options file was left behind"
finish
