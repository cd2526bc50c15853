#!/usr/bin/env bash
# The program as a user runs it: a real X server whose desktop keeps a panel at the top
# of the screen, keys typed by xdotool, the results and the grid's current cell read back
# through the accessibility interface, and the plan printed on the default printer of a
# real printing system; then the Simulazioni window with its chart under the pointer,
# and the reasons no plan is shown, in both windows.
#   usage: e2e_typical_use.sh PROGRAM [SCREENSHOT.png]
# Run it under tests/cups/run_cups_test.sh, which starts the scheduler and its queue
# and says where the queue's jobs land (PIANORATE_TEST_JOBS). Exits 77 (skipped) when a
# tool is missing. Every step waits for what it needs, up to a limit
# (PIANORATE_E2E_LIMIT seconds, 90 by default); every process it starts is ended by its id.
set -euo pipefail

program=$(realpath "$1")
screenshot=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3 # the system's, which has the accessibility bindings
app_name=pianorate

for tool in Xvfb xdotool xdpyinfo xprop dbus-run-session import pdfinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not found"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi not found"; exit 77; }
[ -n "${PIANORATE_TEST_JOBS:-}" ] || { echo "SKIP: no printing system (run under run_cups_test.sh)"; exit 77; }

source "$here/x_session.sh" "$@"

# A desktop with a 40-pixel panel along the top: what it leaves free is 1366 x 728 from
# y = 40, as a window manager declares it.
panel=40
xprop -root -format _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA "0, $panel, 1366, $((768 - panel))"

# Start the accessibility bus before the program, so that it registers at once.
timeout "$limit" "$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' >/dev/null 2>&1 ||
    fail "the accessibility bus did not start"

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
app_pid=$!
window=$(mapped_window '^Piano Rate') || fail "the window did not open"
# Typing goes into the amount box once the program has taken the focus.
focus "$window" "Piano Rate" "Importo"

# The window fits the free area: scaled by its height (728 pixels: 10500 / 11520 of it
# is 664) and centred in it, so the panel hides nothing. With no window manager there
# is no title bar: the window's top is its client area's.
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$HEIGHT" = 664 ] || fail "the window is $HEIGHT pixels high, not 664 (of the 728 free)"
[ "$Y" -ge "$panel" ] || fail "the window's top ($Y) is under the panel"
[ $((Y + HEIGHT)) -le 768 ] || fail "the window's bottom ($((Y + HEIGHT))) is off the screen"
above=$((Y - panel))
below=$((768 - Y - HEIGHT))
[ $((above - below)) -ge -1 ] && [ $((above - below)) -le 1 ] ||
    fail "the window is not centred in the free area ($above above, $below below)"

# The typical use: amount, rate and years, each closed by Enter, then Alt+M.
for text in 100000 5 20; do
    xdotool type --delay 30 "$text"
    xdotool key Return
done
xdotool key alt+m

read_fields() { atspi "$here/atspi_read.py" "$app_name" "$limit"; }
fields=
shows() { fields=$(read_fields) && grep -qxF "$1" <<<"$fields"; }
poll shows $'Rata\t659.96' || { echo "$fields"; fail "the instalment 659.96 is not shown"; }
echo "$fields"
# Panel 1 comes first in the window's order.
[ "$(grep -m1 $'^Rata\t' <<<"$fields")" = $'Rata\t659.96' ] || fail "instalment is not 659.96"
[ "$(grep -m1 $'^Al mese\t' <<<"$fields")" = $'Al mese\t659.96' ] || fail "monthly equivalent"
[ "$(grep -m1 $'^Totale\t' <<<"$fields")" = $'Totale\t158389.38' ] || fail "total is not 158389.38"
[ "$(grep -m1 $'^Interessi\t' <<<"$fields")" = $'Interessi\t58389.38' ] || fail "interest"

# What a screen reader is told besides the texts: the window is a frame, the schedule
# buttons say in full words what they compute, result boxes are not editable, and the
# grid's rows are headed by their instalment numbers (row 0 is the empty row).
roles=$(atspi "$here/atspi_roles.py" "$app_name" "$limit") ||
    fail "the window is not on the accessibility bus"
expect() { grep -qxF "$1" <<<"$roles" || { echo "$roles"; fail "a screen reader is not told: $1"; }; }
expect "window frame"
expect $'button Rimb. f. p. Semestrale\tRimborso a fine periodo, rate semestrali'
expect $'button Rimb. i. p. Mensile\tRimborso a inizio periodo, rate mensili'
expect $'editable Importo\tyes'
expect $'editable Rata\tno'
expect $'editable Interessi\tno'
expect $'rowheader Piano di restituzione, pagamento a fine periodo\t1\t1'
expect $'rowheader Piano di restituzione, pagamento a fine periodo\t2\t2'
echo "accessibility: frame, button descriptions, read-only results, row headers"

# A keyboard user tabs on to the grid from the semiannual button, where the Enters left
# the focus (Alt+M pressed the monthly button without taking the focus there): the
# grid's current cell is in view, the first amount of the first instalment, and the keys
# move it within view. A screen reader learns it as the focused cell of the table.
grid1="Piano di restituzione, pagamento a fine periodo"
read_grid() { atspi "$here/atspi_grid.py" "$app_name" "$grid1" "$limit"; }
grid=
grid_shows() { # grid_shows LINE...: the grid read now has every line
    grid=$(read_grid) || return 1
    local line
    for line in "$@"; do grep -qxF "$line" <<<"$grid" || return 1; done
}
expect_current() { # expect_current KEYS... EXPECTED: presses the keys, reads the grid
    local expected=${*: -1} keys=("${@:1:$#-1}")
    [ ${#keys[@]} -eq 0 ] || xdotool key --delay 40 "${keys[@]}"
    poll grid_shows "focused yes" "current $expected" ||
        { echo "$grid"; fail "after ${keys[*]:-Tab}: the focused grid's current cell is not $expected"; }
    echo "after ${keys[*]:-Tab}: current $expected"
}
xdotool key --delay 40 $(printf 'Tab %.0s' $(seq 17))
expect_current "1 1 416.67"
expect_current Down Down "3 1 414.64"
expect_current End "3 4 99267.09"
expect_current ctrl+End "240 4 0.00"
expect_current ctrl+Home "1 1 416.67"

if [ -n "$screenshot" ]; then
    import -window root "$screenshot"
fi

# Enlarged, the window gives the height it gains to its two grids, half each.
grid_height() { read_grid | awk '/^extents/ { print $5 }'; }
before=$(grid_height)
xdotool windowsize --sync "$window" "$WIDTH" $((HEIGHT + 60))
after=
grown() { after=$(grid_height) && [ "$after" = $((before + 30)) ]; }
poll grown ||
    fail "enlarged by 60 pixels, the top grid went from $before to $after pixels, not $((before + 30))"
echo "enlarged: the top grid from $before to $after pixels"

# Print: click panel 1's printer button where the accessibility interface says it is,
# then accept the printer dialog, in Italian like the window, whose default printer is
# the test queue.
position=$(atspi "$here/atspi_place.py" "$app_name" "Piano Rate" "push button" "Stampa il piano" "$limit") ||
    fail "no print button on the accessibility bus"
read -r x y <<<"$position"
xdotool mousemove --sync "$x" "$y" click 1
dialog=$(mapped_window '^Stampa$') || fail "the printer dialog did not open"
focus "$dialog" "Stampa"
xdotool key Return

job=
queued() { job=$(find "$PIANORATE_TEST_JOBS" -name 'job-*.pdf' | head -n 1) && [ -n "$job" ]; }
poll queued || fail "no job reached the printer queue"
pages=$(pdfinfo "$job" | awk '/^Pages:/ { print $2 }')
[ "$pages" = 5 ] || fail "the printed plan has $pages pages, not 5"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while printing"
echo "printed: 5 pages"

# The simulation: F6 in the top panel opens it with that panel's inputs (its last plan
# was monthly); keys add upfront costs and a prepayment, and the bank's results are
# read back. The figures are those the command line gives for the same plan.
focus "$window" "Piano Rate"
xdotool key F6
simulation=$(mapped_window '^Simulazioni$') || fail "F6 did not open the Simulazioni window"
focus "$simulation" "Simulazioni" "Importo"
xdotool key alt+n
xdotool type --delay 30 1500
xdotool key alt+o
xdotool type --delay 30 10000
xdotool key alt+c
xdotool type --delay 30 1
xdotool key Return # adds the prepayment
sim_fields=
sim_shows() { sim_fields=$(read_fields) && grep -qxF "$1" <<<"$sim_fields"; }
poll sim_shows $'Interessi risparmiati\t5811.41' ||
    { echo "$sim_fields"; fail "the Simulazioni window does not show the interest saved"; }
echo "$sim_fields" | grep -E $'^(Importo|Tasso|Anni|Spese|TAE|Rata dopo|Interessi risparmiati|Numero)'
expect_field() { grep -qxF "$1" <<<"$sim_fields" || fail "the Simulazioni window does not show: $1"; }
expect_field $'Tasso annuo nominale (TAN) %\t5'
expect_field $'Spese iniziali\t1500'
expect_field $'TAE\t5.12 %'
# The contract's TAEG, without the prepayment (5.33 % with it is the scenario's).
expect_field $'TAEG\t5.31 %'
expect_field $'Rata dopo gli anticipi\t593.80'
expect_field $'Interessi risparmiati\t5811.41'
expect_field $'Numero di rate\t240'
sim_roles=$(atspi "$here/atspi_roles.py" "$app_name" "$limit") || fail "no roles on the accessibility bus"
grep -qxF $'rowheader Piano di restituzione della simulazione\t2\tanticipo' <<<"$sim_roles" ||
    { grep -F "simulazione" <<<"$sim_roles" | head; fail "the prepayment's row is not headed anticipo"; }
echo "simulation: the bank's results read back"

# The chart's page: its figures under the pointer stay while it rests, and its x axis
# runs from the first instalment to the last (read through the figures the pointer
# finds at its ends).
position=$(atspi "$here/atspi_place.py" "$app_name" Simulazioni "page tab" Grafico "$limit") ||
    fail "no Grafico page on the accessibility bus"
read -r x y <<<"$position"
xdotool mousemove --sync "$x" "$y" click 1
timeout $((4 * limit)) "$python" "$here/atspi_chart.py" "$app_name" 240 "$limit" ||
    fail "the chart under the pointer"

# A prepayment the plan cannot take: the line above the plan says why, whole, under the
# pointer and to a screen reader.
focus "$simulation" "Simulazioni"
xdotool key alt+o
xdotool type --delay 30 200000
xdotool key alt+c
xdotool type --delay 30 12
xdotool key Return
why="Nessun piano: anticipo oltre il capitale da restituire (anticipo 2: 200000 Euro con la rata 12)."
described=
told() { described=$(atspi "$here/atspi_describe.py" "$app_name" Simulazioni label "Perché non c'è un piano" "$limit") &&
    grep -qxF "$1" <<<"$described"; }
poll told "$why" || { echo "$described"; fail "a screen reader is not told why there is no plan"; }
position=$(atspi "$here/atspi_place.py" "$app_name" Simulazioni label "Perché non c'è un piano" "$limit") ||
    fail "the reason is not on the accessibility bus"
read -r x y <<<"$position"
xdotool mousemove --sync "$x" "$y"
tip=
tip_reads() { tip=$(atspi "$here/atspi_tip.py" "$app_name" "$limit") && [ "$tip" = "$1" ]; }
poll tip_reads "$why" || fail "under the pointer the reason reads \"$tip\""
echo "simulation: the reason no plan is shown, under the pointer and to a screen reader"

# The bottom panel of the main window, 3000 years monthly: the instalment box says why
# there is no plan, under the pointer and to a screen reader. The main window comes back
# over the Simulazioni window first.
xdotool windowraise "$window"
focus "$window" "Piano Rate"
position=$(atspi "$here/atspi_place.py" "$app_name" "Piano Rate" text Importo "$limit" 2) ||
    fail "no second amount box on the accessibility bus"
read -r x y <<<"$position"
xdotool mousemove --sync "$x" "$y" click 1
for text in 100000 5 3000; do
    xdotool type --delay 30 "$text"
    xdotool key Return
done
xdotool key alt+i
boxes_told() { described=$(atspi "$here/atspi_describe.py" "$app_name" "Piano Rate" text Rata "$limit") &&
    grep -qxF "$1" <<<"$described"; }
poll boxes_told "oltre 32765 rate, pagamento ad inizio periodo" ||
    { echo "$described"; fail "a screen reader is not told why the bottom panel shows no plan"; }
position=$(atspi "$here/atspi_place.py" "$app_name" "Piano Rate" text Rata "$limit" 2) ||
    fail "no second instalment box on the accessibility bus"
read -r x y <<<"$position"
xdotool mousemove --sync "$x" "$y"
poll tip_reads "oltre 32765 rate" || fail "under the pointer the instalment box reads \"$tip\""
echo "main window: the reason no plan is shown, under the pointer and to a screen reader"

echo "PASS: typical use read back through the accessibility interface; 5 pages printed; the simulation driven by keys, its chart by the pointer; the reasons for no plan"
