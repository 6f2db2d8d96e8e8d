#!/bin/bash
# fails when the program given holds code of the muscle's editor or of capture: their
# classes and the edit history's operations, by their demangled names
set -euo pipefail
program=$1
symbols=$(nm -C --defined-only "$program")
# a program this rule could not read would pass on nothing
if ! grep -q 'importRaw' <<<"$symbols"; then
  echo "no symbols read from $program (stripped?)" >&2
  exit 1
fi
found=$(grep -E '(^|[^A-Za-z_])(MuscleEditor|Capture|EditHistory)::|edit::(perform|undo|keep)\b' <<<"$symbols" || true)
if [ -n "$found" ]; then
  echo "$program holds editor or capture code:" >&2
  echo "$found" | head -20 >&2
  exit 1
fi
echo "$program: no editor or capture code"
