#!/usr/bin/env bash
# arena_screenshots.sh EXECUTABLE DATA_DIR OUT_DIR: under the X display given, runs the game with
# -skiptitle -mute in fresh run folders (the build's data linked in) and takes a screenshot of
# the match: with the default settings, with every effect on and with every effect off. Fails when
# a shot is one flat colour or when the effects change nothing on screen.
set -u
exe=$1 data=$2 out=$3
mkdir -p "$out"
seconds=${SHOT_SECONDS:-8}
status=0

# shoot NAME [CONFIG]: one run, one screenshot in OUT_DIR/NAME.png.
shoot() {
  local name=$1 cfg=${2:-}
  local run
  run=$(mktemp -d)
  ln -s "$data" "$run/data"
  [ -n "$cfg" ] && printf 'Korvanade settings\n%s\n' "$cfg" >"$run/korvanade.cfg"
  (cd "$run" && exec "$exe" -skiptitle -mute >"$out/$name.log" 2>&1) &
  local pid=$!
  sleep "$seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "arena_screenshots: the game ended early ($name)" >&2
    status=1
  fi
  import -window root "$out/$name.png"
  # Escape in a match only leads back to the title: end the game by signal, by force if it is
  # still running a second later.
  kill "$pid" 2>/dev/null
  sleep 1
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -rf "$run"
  local sd
  sd=$(convert "$out/$name.png" -format '%[fx:standard_deviation]' info:)
  echo "$name: standard deviation $sd"
  if ! awk -v s="$sd" 'BEGIN { exit !(s > 0.02) }'; then
    echo "arena_screenshots: $name is one flat colour" >&2
    status=1
  fi
}

# The settings file, after its first line: 800x600 in a window; stenciling, reflections, shadows, lightning and
# environment mapping all on or all off; the rest at the defaults.
shoot default
shoot effects_on "2 1 1 1 1 1 0 0 5 1 0 0 1 0 0 0 0 0"
shoot effects_off "2 0 0 0 0 0 0 0 5 1 0 0 1 0 0 0 0 0"

diff_pixels=$(compare -metric AE -fuzz 5% "$out/effects_on.png" "$out/effects_off.png" null: 2>&1 || true)
echo "effects on against off: $diff_pixels pixels differ"
if ! awk -v d="${diff_pixels%% *}" 'BEGIN { exit !(d > 1000) }'; then
  echo "arena_screenshots: the effects change nothing on screen" >&2
  status=1
fi
exit $status
