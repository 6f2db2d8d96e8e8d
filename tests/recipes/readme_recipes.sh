#!/usr/bin/env bash
# follows the README's recipes as a new user would, on a private X server: the sample
# muscle traced with ./run on the virtual arm and compared with the sample, the demo
# resumed with ./run --open, and the calibration recipe run exactly as the README has it.
#   readme_recipes.sh SOURCE_DIR BUILD_DIR
# exit status 77 (skipped) only when the traced muscle misses or gains a point while the
# digitiser reported the arm gone quiet (an outage on a busy machine can lose a press);
# a point off by more than the encoders' steps, or a missing point without an outage,
# always fails: damaged packets are dropped without losing a press.
set -euo pipefail
src="$(cd "$1" && pwd)"
build="$(cd "$2" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/sv-recipes.XXXXXX")"
started=()
cleanup() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "== $f"; tail -n 30 "$f"; }; done >&2
  exit 1
}
# waits (up to a minute) until the file holds the text
wait_for() {
  for _ in $(seq 600); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "no \"$2\" in $1"
}

export HOME="$work/home" TMPDIR="$work" SV_RUN_BUILD_DIR="$build"
mkdir -p "$HOME"
demo="$HOME/stelvane-demo"

Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp 7>"$work/display" 2>/dev/null &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

# the digitiser's process under ./run, and its window
digitiser_of() { ps -o pid=,comm= --ppid "$1" | awk '$2 ~ /^stelvane-digi/ {print $1}'; }
window() { xdotool search --sync --name '^Stelvane Digitizer Application$' | head -1; }
# the window has taken what it was given: the arm has seen it poll again
settle() { (cd "$demo" && ./arm wait 20 >/dev/null); }
keys() { xdotool key "$@"; settle; }
type_line() { xdotool type --delay 20 "$1"; keys Return; }

# on a busy machine the handshake can time out: the operator answers the prompt by retrying
for _ in $(seq 20); do echo r; done >"$work/answers"

# --- the demo: ./run, name the muscle and the first head, trace the sample
cd "$src"
./run <"$work/answers" >"$work/run1.out" 2>"$work/run1.err" &
run=$!
started+=($run)
win="$(window)"
wait_for "$work/run1.err" "Successfully connected to arm"
xdotool windowfocus --sync "$win"
settle
type_line calf
type_line "medial head"
cd "$demo"
./arm trace sample_muscle.raw 1 1 >/dev/null
keys l
./arm trace sample_muscle.raw 1 2 >/dev/null
keys l
./arm trace sample_muscle.raw 1 3 >/dev/null
keys h
type_line "lateral head"
keys f
./arm frame sample_muscle.raw 2 1 >/dev/null
./arm trace sample_muscle.raw 2 1 >/dev/null
keys l f
./arm frame sample_muscle.raw 2 2 >/dev/null
./arm trace sample_muscle.raw 2 2 >/dev/null
keys v s
wait_for "$work/run1.err" "Successfully exported RAW to calf/recover1.raw."
kill -TERM "$(digitiser_of "$run")"
wait "$run" || true
grep -qF "to go on with them: " "$work/run1.out" || fail "./run did not say how to go on"
# the hint pastes into a shell as it is: its words name ./run, --open and the file
hint="$(grep -F "to go on with them: " "$work/run1.out" | head -1)"
eval "set -- ${hint#to go on with them: }"
[ "$#" = 3 ] && [ "$2" = --open ] && [ -f "$demo/$3" ] || fail "the hint does not paste: $hint"

# the traced muscle holds the sample's fibres, point for point within the encoders' steps.
# exit status 3: a fibre or a point too many or too few; 4: a coordinate differs
compared=0
python3 - "$demo/calf/recover1.raw" "$demo/sample_muscle.raw" >"$work/compare.out" 2>&1 <<'PY' || compared=$?
import sys

def fibres(path):
    lines = [l.rstrip("\r\n") for l in open(path)]
    at = 4
    def take():
        nonlocal at
        at += 1
        return lines[at - 1]
    out = []
    for h in range(int(take())):
        take()
        for l in range(int(take())):
            n = int(take())
            refs = [float(take()) for _ in range(9)]
            for f in range(n):
                pts = [[float(take()) for _ in range(3)] for _ in range(int(take()))]
                if pts:
                    out.append((h, l, refs, pts))
    return out

def finding(status, text):
    print(text)
    sys.exit(status)

got, want = fibres(sys.argv[1]), fibres(sys.argv[2])
if len(got) != len(want):
    finding(3, "%d fibres, the sample has %d" % (len(got), len(want)))
worst = 0.0
for (h, l, r, p), (h2, l2, r2, p2) in zip(got, want):
    if (h, l, len(p)) != (h2, l2, len(p2)):
        finding(3, "head %d layer %d: a fibre of %d points, the sample's has %d" % (h2 + 1, l2 + 1, len(p), len(p2)))
    for a, b in zip(r + sum(p, []), r2 + sum(p2, [])):
        worst = max(worst, abs(a - b))
if worst >= 0.6:
    finding(4, "a coordinate differs by %.3f mm" % worst)
print("largest difference %.3f mm" % worst)
PY
if [ "$compared" != 0 ]; then
  if [ "$compared" = 3 ] && grep -qF "stopped answering" "$work/run1.err"; then
    cat "$work/compare.out"
    echo "skipped: the arm went quiet during the trace (busy machine), a press may be lost"
    exit 77
  fi
  fail "the traced muscle is not the sample: $(cat "$work/compare.out")"
fi

# --- coming back: ./run --open from the source folder finds the file in the demo folder
cd "$src"
./run --open calf/recover1.raw <"$work/answers" >"$work/run2.out" 2>"$work/run2.err" &
run=$!
started+=($run)
win="$(window)"
wait_for "$work/run2.err" "Successfully loaded recovery file calf/recover1.raw."
wait_for "$work/run2.err" "Successfully connected to arm"
grep -qF "demo folder: $(cd "$demo" && pwd -P)" "$work/run2.out" || fail "not in the demo folder"
(cd "$demo" && ./arm move 300 0 100 >/dev/null && ./arm click 1 >/dev/null && ./arm click 2 >/dev/null)
wait_for "$work/run2.err" "Saved calf/recover"
kill -TERM "$(digitiser_of "$run")"
wait "$run" || true

# --- the calibration recipe, as written, with this build's binaries; it must end
recipe="$work/calibrate.sh"
awk '/^On the virtual arm, with a stylus/ {found = 1} found && /^```$/ {n++; next} found && n == 1' \
  "$src/README.md" | sed "s|/path/to/build|$build|g" >"$recipe"
[ -s "$recipe" ] || fail "no calibration recipe in the README"
timeout 300 bash "$recipe" >"$work/calibrate.out" 2>&1 || fail "the calibration recipe did not end well"
grep -qE "^D5Delta" "$work"/tmp.*/SVTIP.DAT 2>/dev/null || fail "no SVTIP.DAT written"
echo "README recipes followed: $(cat "$work/compare.out")"
