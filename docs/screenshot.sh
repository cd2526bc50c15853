#!/usr/bin/env bash
# Takes docs/screenshot.png: the program on a virtual 1024 x 768 screen after the
# typical use (100000 at 5 % over 20 years, monthly instalments, in panel 1).
# Needs xvfb, xdotool, x11-utils and imagemagick. Usage: docs/screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$here/${1:-build}/pianorate"
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }

display=:97
export DISPLAY=$display QT_QPA_PLATFORM=xcb
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$program" &
app=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Piano Rate' | head -1)
xdotool windowfocus --sync "$window"
sleep 0.3
for entry in 100000 5 20; do
    xdotool type --delay 30 "$entry"
    xdotool key Return
done
xdotool key alt+m
sleep 0.5
# The window alone, without the empty screen around it.
import -window "$window" "$here/docs/screenshot.png"
echo "wrote docs/screenshot.png"
