#!/usr/bin/env bash
# The comparison table as a screen reader meets it: the table standing alone in a window
# on a real X server, read through the accessibility interface as a table with a header
# for each row (the rate) and each column (the duration), the plan's own cell said to be
# so; then its lists typed with xdotool and the table read again, an empty cell saying
# why it is empty.
#   usage: e2e_comparison.sh COMPARISON_WINDOW
# Exits 77 (skipped) when a tool is missing. Every step waits for what it needs, up to a
# limit (PIANORATE_E2E_LIMIT seconds, 90 by default); every process it starts is ended
# by its id.
set -euo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3 # the system's, which has the accessibility bindings
app_name=confronto

for tool in Xvfb xdotool xdpyinfo dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not found"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi not found"; exit 77; }

source "$here/x_session.sh" "$@"

timeout "$limit" "$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' >/dev/null 2>&1 ||
    fail "the accessibility bus did not start"

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$program" 100000 5 20 &
app_pid=$!
window=$(mapped_window '^Confronto$') || fail "the window did not open"

read_table() { atspi "$here/atspi_comparison.py" "$app_name" "Confronto per tasso e durata" "$limit"; }
expect() { # expect LINE: the table read last has that line
    grep -qxF "$1" <<<"$table" || fail "no line \"$1\" in what the screen reader reads"
}

table=$(read_table) || fail "the table is not on the accessibility bus"
echo "$table" | head -n 16
expect "rows 9"
expect "columns 5"
expect "row 0 4.00 % | 4.00 %"
expect "row 4 5.00 % | 5.00 %"
expect "row 8 6.00 % | 6.00 %"
expect "column 0 10 anni | 10 anni"
expect "column 2 20 anni | 20 anni"
expect "cell 4 2 659.96, piano attuale"
expect "cell 0 0 1012.45"
[ "$(grep -c 'piano attuale' <<<"$table")" = 1 ] || fail "more than one cell is the plan's own"

# New lists, typed: the rates box holds the focus when the window opens.
focus "$window" "Confronto" "Tassi in percento"
xdotool key ctrl+a
xdotool type --delay 30 '5, 6'
xdotool key Return Tab ctrl+a
xdotool type --delay 30 '20, 2731'
xdotool key Return
resized() { table=$(read_table) && grep -qxF "columns 2" <<<"$table" && grep -qxF "rows 2" <<<"$table"; }
poll resized || { echo "$table"; fail "the table did not take the new lists"; }
echo "$table"
expect "rows 2"
expect "columns 2"
expect "row 1 6.00 % | 6.00 %"
expect "column 1 2731 anni | 2731 anni"
expect "cell 0 0 659.96, piano attuale"
expect "cell 0 1 nessun piano: oltre 32765 rate"
echo "PASS"
