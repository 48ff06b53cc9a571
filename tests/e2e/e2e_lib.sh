# Sourced by each end-to-end test: plays the game as a player would, under the X server in DISPLAY
# (tests/common/with-xvfb gives each test a server of its own), with real key presses through
# xdotool and screenshots through ImageMagick.
#
# The test's environment gives KORVANADE (the game), KORVANADE_DATA (the build's data folder),
# E2E_OUT (where screenshots and the game's output are kept for looking at afterwards) and
# CLOSE_REQUEST (a program that asks a window to close, as a window manager's close button does).
#
# Checks record failures and go on, so that one run shows everything that went wrong; the test's
# status is given by finish.
set -u
: "${KORVANADE:?the game executable}" "${KORVANADE_DATA:?the data folder}" "${E2E_OUT:?an output folder}"

rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
run_dir=$(mktemp -d)
game_pid=
game_user=
server_pid=
game_args=()
allegro_retried=
game_status=
window=
failures=0

# Regions of the 800x600 window (WxH+X+Y): the middle of the screen, which every window of the title
# screen covers with its light box; where the arena shows the winner text and player 2's score.
WINDOW_MIDDLE=120x120+340+380
WINNER_TEXT=400x160+180+130
PLAYER2_SCORE=80x100+610+150

# Ends the game at once; run as another user, it is the child of runuser, whose pid game_pid holds.
kill_game() {
  pkill -KILL -P "$game_pid" 2>/dev/null
  kill -KILL "$game_pid" 2>/dev/null
}

cleanup() {
  [ -n "$game_pid" ] && kill_game
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -rf "$run_dir"
}
trap cleanup EXIT

# The game runs with the run folder as its home, where Allegro and ALSA find their settings: sound goes
# to an ALSA device that writes what it is given to sound.raw, so that a test can hear the game and
# no test reaches a real sound card.
cat >"$run_dir/allegro.cfg" <<CFG
[sound]
digi_card = ALSA
alsa_device = korvanade_e2e
CFG
cat >"$run_dir/.asoundrc" <<CFG
pcm.korvanade_e2e {
  type file
  slave.pcm "null"
  file "$run_dir/sound.raw"
  format "raw"
}
CFG

# Allegro polls the keyboard, so a press must last across a poll; repeats would add presses.
xset r off 2>/dev/null

# own_server SCREEN: an X server of the test's own with a screen of SCREEN (WxHxDEPTH), open to every
# local user (-ac) so that a game run as another user reaches it; DISPLAY names it from here on,
# and cleanup stops it by its pid.
own_server() {
  local fifo display=
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -ac +extension GLX 3>"$fifo" >/dev/null 2>&1 &
  server_pid=$!
  read -r -t 20 display <"$fifo"
  rm -f "$fifo"
  if [ -z "$display" ]; then
    fail "an X server of the test's own did not start"
    finish
  fi
  export DISPLAY=":$display"
  xset r off 2>/dev/null
  note "own X server $DISPLAY, screen $1"
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

note() { echo "e2e: $*"; }

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; screenshots and the game's output are in $E2E_OUT" >&2
    exit 1
  fi
  note "passed"
  exit 0
}

# The run folder: the game's working folder with data/ linked to the build's data. With file names
# (relative to data/), data/ is a folder of links instead, with those files left out.
make_run_folder() {
  rm -rf "$run_dir/data"
  if [ $# -eq 0 ]; then
    ln -s "$KORVANADE_DATA" "$run_dir/data"
    return
  fi
  cp -rs "$KORVANADE_DATA" "$run_dir/data"
  local f
  for f in "$@"; do
    rm -f "$run_dir/data/$f"
  done
}

# write_options VALUE...: the options file, a first line and then the values one to a line.
write_options() {
  { echo "// Korvanade config file"; printf '%s\n' "$@"; } >"$run_dir/korvanade.cfg"
}

# The options file's values (every line after the first) on one line, space separated.
options_values() {
  tail -n +2 "$run_dir/korvanade.cfg" 2>/dev/null | tr '\n' ' ' | sed 's/ $//'
}

# start_game ARG...: starts the game in the run folder, its output kept in E2E_OUT; as game_user
# when that is set (the run folder must then let that user in, and the X server too: own_server).
start_game() {
  game_args=("$@")
  game_status=
  window=
  rm -f "$run_dir/sound.raw"
  local as_user=()
  [ -n "$game_user" ] && as_user=(runuser -u "$game_user" --)
  (cd "$run_dir" && exec "${as_user[@]}" /usr/bin/env HOME="$run_dir" "$KORVANADE" "$@" \
    >"$E2E_OUT/game.out" 2>"$E2E_OUT/game.err") &
  game_pid=$!
  note "started the game ($*)"
}

game_running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }

# wait_window [SECONDS]: waits for the game's visible window and its first drawn frame, and gives
# the window the keyboard. Allegro keeps a second, hidden window with the same title, hence
# --onlyvisible. A frame on screen tells that the game has loaded and reads its keys.
wait_window() {
  window_shows "${1:-40}" || { fail "$why"; return 1; }
}

# window_shows SECONDS: wait_window that only says why it failed, in why.
window_shows() {
  local limit=$1 start=$SECONDS
  window=
  why=
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    if ! game_running; then
      # Rarely, with many servers starting at once, Allegro cannot open the display at its first
      # try; that one environmental failure earns one more start.
      if [ -z "$allegro_retried" ] && grep -q '^Error starting Allegro:' "$E2E_OUT/game.err"; then
        allegro_retried=1
        note "Allegro did not start (X server $(xset q >/dev/null 2>&1 && echo up || echo down)); once more"
        wait "$game_pid" 2>/dev/null
        start_game "${game_args[@]}"
        continue
      fi
      why="the game ended before it showed a frame"
      return 1
    fi
    [ -n "$window" ] || window=$(xdotool search --onlyvisible --name '^Korvanade$' 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      if import -window "$window" png:- 2>/dev/null | drawn -; then
        xdotool windowfocus --sync "$window" 2>/dev/null
        sleep 0.5
        return 0
      fi
    fi
    sleep 0.3
  done
  why="no game frame on screen after ${limit}s"
  return 1
}

# tap KEY...: presses and releases each key in turn, each held across a keyboard poll.
tap() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.2
    xdotool keyup "$key"
    sleep 0.2
  done
}

# shot NAME: a screenshot of the game's window in E2E_OUT/NAME.png.
shot() {
  if [ -z "$window" ] || ! import -window "$window" "$E2E_OUT/$1.png" 2>/dev/null; then
    fail "no screenshot $1"
    return 1
  fi
}

# wait_exit [SECONDS]: waits for the game to end and sets game_status (128 + signal when killed by
# one). A game still running after the limit is killed and the check fails.
wait_exit() {
  local limit=${1:-20} start=$SECONDS
  while game_running && [ $((SECONDS - start)) -lt "$limit" ]; do
    sleep 0.2
  done
  if game_running; then
    fail "the game still ran after ${limit}s"
    kill_game
  fi
  wait "$game_pid" 2>/dev/null
  game_status=$?
  game_pid=
}

expect_status() {
  [ "$game_status" = "$1" ] || fail "exit status $game_status, expected $1"
}

# expect_err TEXT: the game's standard error holds TEXT, as a fixed string.
expect_err() {
  grep -qF -- "$1" "$E2E_OUT/game.err" || fail "standard error lacks \"$1\""
}

expect_no_err() {
  ! grep -qF -- "$1" "$E2E_OUT/game.err" || fail "standard error holds \"$1\""
}

expect_eq() {
  [ "$1" = "$2" ] || fail "$3: \"$1\", expected \"$2\""
}

# The share of pixels, 0 to 1, that differ by more than 10% between two screenshots.
differing_share() {
  local pixels size
  pixels=$(compare -metric AE -fuzz 10% "$E2E_OUT/$1.png" "$E2E_OUT/$2.png" null: 2>&1 >/dev/null)
  size=$(identify -format '%[fx:w*h]' "$E2E_OUT/$1.png" 2>/dev/null)
  awk -v p="${pixels%% *}" -v s="${size:-0}" 'BEGIN { printf "%.4f\n", (s > 0 ? p / s : 0) }'
}

# expect_differ A B SHARE: at least SHARE of the pixels of the two screenshots differ.
expect_differ() {
  local share
  share=$(differing_share "$1" "$2")
  note "$1 against $2: $share of the pixels differ"
  awk -v s="$share" -v m="$3" 'BEGIN { exit !(s >= m) }' || fail "$1 and $2 differ in only $share of the pixels"
}

# drawn IMAGE: the image (a file, or - for standard input) is not one flat colour.
drawn() {
  local sd
  sd=$(convert "$1" -format '%[fx:standard_deviation]' info: 2>/dev/null)
  awk -v s="${sd:-0}" 'BEGIN { exit !(s > 0.02) }'
}

# expect_drawn NAME: the screenshot is not one flat colour.
expect_drawn() {
  drawn "$E2E_OUT/$1.png" || fail "$1 is one flat colour"
}

# count_pixels NAME GEOMETRY FX: the pixels of the screenshot's region (WxH+X+Y) for which the
# ImageMagick expression FX (of r, g, b in 0 to 1) holds.
count_pixels() {
  convert "$E2E_OUT/$1.png" -crop "$2" +repage -fx "($3) ? 1 : 0" -format '%[fx:mean*w*h]' info: 2>/dev/null |
    awk '{ printf "%d\n", $1 + 0.5 }'
}

# From the title's intro to the root menu: confirm shatters the title, and the menu takes input
# once the grid has faded in, about three seconds later.
to_root_menu() {
  sleep 2
  tap Return
  sleep 4
}

# A muted game with no options file, at its root menu, which is shot as root_menu.
start_at_root_menu() {
  make_run_folder
  start_game -mute
  wait_window || finish
  to_root_menu
  shot root_menu
  expect_no_window root_menu
}

# A window opened from the root menu takes input once its box has been drawn.
open_window() {
  tap Return
  sleep 3
}

region_mean() {
  convert "$E2E_OUT/$1.png" -crop "$2" +repage -format '%[fx:mean]' info: 2>/dev/null
}

# expect_window NAME / expect_no_window NAME: the screenshot shows a title screen window, or none.
expect_window() {
  local m
  m=$(region_mean "$1" "$WINDOW_MIDDLE")
  awk -v m="${m:-0}" 'BEGIN { exit !(m > 0.33) }' || fail "$1 shows no window (brightness $m in the middle)"
}

expect_no_window() {
  local m
  m=$(region_mean "$1" "$WINDOW_MIDDLE")
  awk -v m="${m:-1}" 'BEGIN { exit !(m < 0.3) }' || fail "$1 shows a window (brightness $m in the middle)"
}

# A score digit's shape: the pixels of a region that are markedly red (player 2's colour).
red_mask() {
  convert "$E2E_OUT/$1.png" -crop "$2" +repage -fx '(r - b > 0.12 && r > g + 0.1) ? 1 : 0' \
    -threshold 50% "$E2E_OUT/$3.png"
}

# expect_zero MASK: the digit of a mask is a 0, also while it fades in or out: a ring, with strokes
# at its four sides and nothing in its middle, which every other digit crosses.
expect_zero() {
  local m="$E2E_OUT/$1.png" size part counts=""
  size=$(convert "$m" -trim +repage -format '%w %h' info: 2>/dev/null)
  for part in center west east north south; do
    counts+=" $(convert "$m" -trim +repage -gravity "$part" -crop 30%x30%+0+0 +repage \
                -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)"
  done
  note "$1: ${size:-nothing} pixels across; middle, left, right, top, bottom:$counts"
  awk -v size="$size" -v counts="$counts" 'BEGIN {
    split(size, s, " "); split(counts, c, " ")
    exit !(s[1] >= 15 && s[2] >= 25 && c[1] <= 2 && c[2] >= 10 && c[3] >= 10 && c[4] >= 10 && c[5] >= 10) }' ||
    fail "$1 is no 0"
}

# The different 16-bit sample values the game has sent to the sound device; silence gives one.
sound_values() {
  [ -f "$run_dir/sound.raw" ] || { echo 0; return; }
  head -c 2000000 "$run_dir/sound.raw" | od -An -tx2 -v -w2 | sort -u | wc -l
}

# quit_from_outside HOW: what a terminal or a window manager does to end the game: a signal (TERM,
# INT, HUP) or the close request of the window's close button (close).
quit_from_outside() {
  note "$1 to the game"
  if [ "$1" = close ]; then
    "${CLOSE_REQUEST:?the program that sends a close request}" "$window" || fail "no close request was sent"
  else
    kill -"$1" "$game_pid" || fail "no $1 was sent"
  fi
}

# The default settings with 10 points to play to, as the options file holds them.
DEFAULTS_WITH_10_POINTS="2 0 0 1 1 1 0 0 10 1 0 0 1 0 0 0 0 0"

# At the root menu with no options file: New Game opened and its first line, Play to, stepped from
# 5 to 10, a setting that only an options file written at the end keeps.
new_game_with_10_points() {
  rm -f "$run_dir/korvanade.cfg"
  start_at_root_menu
  open_window
  tap Right
}
