#!/usr/bin/env bash
# The Simulazioni window on a screen of a given size whose desktop may keep a panel at
# the top: opened with F6, it lies within what the panel leaves free, and the plan's
# grid shows every column whole, its headers side by side within the grid.
#   usage: e2e_simulation_screen.sh PROGRAM WIDTH HEIGHT PANEL
# Exits 77 (skipped) when a tool is missing. Every step waits for what it needs, up to a
# limit (PIANORATE_E2E_LIMIT seconds, 90 by default); every process it starts is ended
# by its id.
set -euo pipefail

program=$(realpath "$1")
screen_width=$2 screen_height=$3 panel=$4
screen_size=${screen_width}x${screen_height}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3 # the system's, which has the accessibility bindings
app_name=pianorate

for tool in Xvfb xdotool xdpyinfo xprop dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not found"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi not found"; exit 77; }

source "$here/x_session.sh" "$@"

# What a window manager declares: the panel along the top, the rest free.
xprop -root -format _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA \
    "0, $panel, $screen_width, $((screen_height - panel))"

timeout "$limit" "$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' >/dev/null 2>&1 ||
    fail "the accessibility bus did not start"

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
app_pid=$!
window=$(mapped_window '^Piano Rate') || fail "the window did not open"
focus "$window" "Piano Rate" "Importo"
for text in 100000 5 20; do
    xdotool type --delay 30 "$text"
    xdotool key Return
done
xdotool key F6
simulation=$(mapped_window '^Simulazioni$') || fail "F6 did not open the Simulazioni window"
focus "$simulation" "Simulazioni" "Importo"

# With no window manager there is no frame: the window is its client area.
eval "$(xdotool getwindowgeometry --shell "$simulation")"
echo "Simulazioni on ${screen_size} with a ${panel}-pixel panel: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$X" -ge 0 ] && [ "$Y" -ge "$panel" ] ||
    fail "its top left corner ($X,$Y) is off the free area or under the panel"
[ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    fail "its bottom right corner ($((X + WIDTH)),$((Y + HEIGHT))) is off the screen"

# The grid: every column's header within the grid, side by side, none cut by its edge.
grid="Piano di restituzione della simulazione"
headers=
whole() {
    headers=$(atspi "$here/atspi_headers.py" "$app_name" "$grid" "$limit") &&
        grep -q . <<<"$headers"
}
poll whole || { echo "$headers"; fail "the grid's headers are not on the accessibility bus"; }
echo "$headers"
read -r _ grid_x grid_width < <(grep '^grid ' <<<"$headers")
count=0
while read -r _ x width text; do
    [ "$x" != none ] || fail "the grid's column $text has no header"
    [ "$width" -gt 0 ] && [ "$x" -ge "$grid_x" ] && [ $((x + width)) -le $((grid_x + grid_width)) ] ||
        fail "the header \"$text\" ($width pixels from $x) is not whole within the grid ($grid_width from $grid_x)"
    count=$((count + 1))
done < <(grep '^header ' <<<"$headers")
[ "$count" -ge 5 ] || fail "the grid has $count column headers"

echo "PASS: on ${screen_size} with a ${panel}-pixel panel the Simulazioni window lies in the free area, its grid's $count headers whole within it"
