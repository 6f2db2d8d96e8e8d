#!/usr/bin/env bash
# makes the user guide's screenshots from the real window: a private Xvfb server, the
# built digitiser on the virtual arm, keys typed with xdotool, the arm steered through its
# command pipe, each picture taken with ImageMagick's import.
#   docs/guide/make-screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/guide-shots.XXXXXX")"
cp "$root/examples/sample_muscle.raw" "$work/"
mkfifo "$work/arm-control"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

(cd "$work" && exec "$build/virtual-arm" --link . <>"$work/arm-control" >"$work/arm.log" 2>&1) &
pids+=($!)
for _ in $(seq 100); do [ -L "$work/COM1" ] && break; sleep 0.05; done

# one arm command, waiting for its result line
arm() {
  local seen
  seen=$(wc -l <"$work/arm.log")
  printf '%s\n' "$*" >"$work/arm-control"
  for _ in $(seq 1200); do
    if tail -n +"$((seen + 1))" "$work/arm.log" | grep -q -E '^(ok|error)'; then
      tail -n +"$((seen + 1))" "$work/arm.log" | grep -E '^(ok|error)' | head -1
      return
    fi
    sleep 0.1
  done
  echo "the arm did not answer: $*" >&2
  exit 1
}

(cd "$work" && exec "$build/stelvane-digitizer" --quiet </dev/null >"$work/digitizer.log" 2>&1) &
pids+=($!)
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Stelvane Digitizer Application$' | head -1)
xdotool windowfocus --sync "$win"
settle() { sleep "${1:-1}"; }
shot() {
  xdotool mousemove --window "$win" 630 470
  settle 0.5
  import -window "$win" "$here/$1.png"
  echo "$1.png"
}
key() { xdotool key --window "$win" "$@"; }
typed() { xdotool type --window "$win" --delay 30 "$1"; }

settle 2
typed "calf"
shot 01-muscle-name
key Return
settle
typed "medial head"
shot 02-head-name
key Return
settle
arm trace sample_muscle.raw 1 1
# a fibre begun by hand: three points, the view centred on the stylus and brought closer
# (the right button dragged down)
arm move 214 33 136
arm click 1
arm move 222 35 137
arm click 1
arm move 230 37 137.5
arm click 1
key c
xdotool mousemove --window "$win" 320 40 mousedown 3
for i in $(seq 1 25); do xdotool mousemove --window "$win" 320 $((40 + i * 16)); done
xdotool mouseup 3
settle
shot 03-tracing
# mended: the three points taken back; the view as it was
key BackSpace BackSpace BackSpace
xdotool mousemove --window "$win" 320 440 mousedown 3
for i in $(seq 1 25); do xdotool mousemove --window "$win" 320 $((440 - i * 16)); done
xdotool mouseup 3
settle
key l
arm trace sample_muscle.raw 1 2
key l
arm trace sample_muscle.raw 1 3
key h
settle
typed "lateral head"
key Return
settle
key f
settle
shot 04-reference-frame
arm frame sample_muscle.raw 2 1
arm trace sample_muscle.raw 2 1
key l
settle
key f
arm frame sample_muscle.raw 2 2
arm trace sample_muscle.raw 2 2
key s
settle
shot 05-saved
# a layer's deletion asked for once: the question, then F1 calls it off and shows the keys
key shift+Delete
settle
shot 07-delete-confirmation
key F1
settle
shot 08-key-overlay
key Escape
settle
key r
settle
# whatever the panel offers first is replaced
key ctrl+u
typed "calf/recover1.raw"
shot 06-load-panel
key Escape
