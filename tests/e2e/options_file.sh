#!/usr/bin/env bash
# The options file as the player has it, one start and Escape from the title for each case: a file
# the player may not write is left exactly as it is; in a folder the player may not write the file
# is written in place; a file reached through a symbolic link is written through it, keeping its
# mode, and the link stays a link. None of them gives a warning.
. "$(dirname "$0")/e2e_lib.sh"

# The players of the first two cases have no rights of root's; the server must let them in.
own_server 1024x768x24

old_text=$(printf '%s\n' "// the player's own settings" 2 0 0 1 1 1 0 0 5 1 0 0 1 0 0 0 12345 0)
# The same settings as the game writes them: its own first line, the wrong unlock word as 0.
new_text=$(printf '%s\n' "// Korvanade config file" 2 0 0 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0)

# name, the user who plays (- for the test's own), the run folder's owner, the file the settings
# are in (korvanade.cfg itself, or what it links to), that file's mode, and its text afterwards.
cases=(
  "read_only     nobody nobody korvanade.cfg  444 old"
  "locked_folder nobody root   korvanade.cfg  644 new"
  "link          -      root   saved/real.cfg 600 new"
)

make_run_folder
for c in "${cases[@]}"; do
  read -r name user owner file mode after <<<"$c"
  note "$name"
  rm -rf "$run_dir/korvanade.cfg" "$run_dir/saved"
  mkdir -p "$(dirname "$run_dir/$file")"
  printf '%s\n' "$old_text" >"$run_dir/$file"
  [ "$file" = korvanade.cfg ] || ln -s "$file" "$run_dir/korvanade.cfg"
  chmod "$mode" "$run_dir/$file"
  [ "$user" = - ] || chown "$user" "$run_dir/$file"
  chown "$owner" "$run_dir"
  chmod 755 "$run_dir"
  game_user=${user#-}

  start_game -mute
  if wait_window; then
    sleep 2
    tap Escape
    wait_exit 20
    expect_status 0
  fi
  [ -n "$game_pid" ] && wait_exit 1
  expect_no_err "Warning"
  mv "$E2E_OUT/game.err" "$E2E_OUT/$name.err"

  expected=$old_text
  [ "$after" = new ] && expected=$new_text
  expect_eq "$(cat "$run_dir/$file")" "$expected" "$name: the text of $file"
  expect_eq "$(stat -c %a "$run_dir/$file")" "$mode" "$name: the mode of $file"
  if [ "$file" = korvanade.cfg ]; then
    [ ! -L "$run_dir/korvanade.cfg" ] || fail "$name: korvanade.cfg became a link"
  else
    expect_eq "$(readlink "$run_dir/korvanade.cfg")" "$file" "$name: the link korvanade.cfg"
  fi
  leftover=$(find "$run_dir" -name '*.tmp')
  [ -z "$leftover" ] || fail "$name: left $leftover"
done
chown root "$run_dir"
game_user=
finish
