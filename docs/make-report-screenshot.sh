#!/usr/bin/env bash
# makes the README's picture of the study report: the sample muscle's report, opened in
# headless Chromium and photographed at a laptop's width.
#   docs/make-report-screenshot.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/report-shot.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$root"
"$build/stelvane" report examples/sample_muscle.raw --space arm --axis 200 130 0 360 130 0 \
  --mass 48 -o "$work/study.html"
chromium --headless --no-sandbox --disable-gpu --enable-unsafe-swiftshader --no-first-run \
  --user-data-dir="$work/profile" --hide-scrollbars --window-size=1280,1700 \
  --virtual-time-budget=20000 --screenshot="$work/report.png" "file://$work/study.html" \
  2>/dev/null
cp "$work/report.png" "$root/docs/report.png"
echo "docs/report.png"
