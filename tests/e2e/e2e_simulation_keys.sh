#!/usr/bin/env bash
# The Simulazioni window driven by keys and the pointer as a user under Italian settings
# drives it, read back through the accessibility interface: Enter and Tab move on from
# input to input, and a first due date typed in one go, after Tab, after Shift+Tab or
# after a click, is the date typed, whichever way it is written; a date that names no
# day is refused with a word and left as typed.
#   usage: e2e_simulation_keys.sh PROGRAM
# Exits 77 (skipped) when a tool is missing. Every step waits for what it needs, up to a
# limit (PIANORATE_E2E_LIMIT seconds, 90 by default); every process it starts is ended
# by its id.
set -euo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3 # the system's, which has the accessibility bindings
app_name=pianorate

for tool in Xvfb xdotool xdpyinfo dbus-run-session locale; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not found"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi not found"; exit 77; }
# Italian settings for real: dates are typed day first.
locale -a | grep -qx 'it_IT.utf8' || { echo "FAIL: it_IT.UTF-8 is not installed"; exit 1; }

source "$here/x_session.sh" "$@"

timeout "$limit" "$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' >/dev/null 2>&1 ||
    fail "the accessibility bus did not start"

LC_ALL=it_IT.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
app_pid=$!
window=$(mapped_window '^Piano Rate') || fail "the window did not open"
focus "$window" "Piano Rate" "Importo"
xdotool key F6
simulation=$(mapped_window '^Simulazioni$') || fail "F6 did not open the Simulazioni window"
focus "$simulation" "Simulazioni" "Importo"

# A choice box holds the focus, for a screen reader, in its current item: it is named by
# that item's text.
# focused_on NAME: the object that holds the focus in the Simulazioni window is NAME.
focused_on() {
    timeout $((limit + 30)) "$python" "$here/atspi_state.py" "$app_name" Simulazioni "$limit" "$1"
}
# keys_to KEYS... NAME: presses the keys, then waits for the focus on NAME.
keys_to() {
    local name=${*: -1}
    xdotool key --delay 40 "${@:1:$#-1}"
    focused_on "$name" || fail "after ${*:1:$#-1} the focus is not on $name"
    echo "${*:1:$#-1}: on to $name"
}

# Enter moves on from each input as Tab does; a year's plan, monthly.
xdotool type --delay 30 100000
keys_to Return "Tasso annuo nominale (TAN) %"
xdotool type --delay 30 5
keys_to Return "Anni"
xdotool type --delay 30 1
keys_to Return "mensile" # the frequency's choice box
# In the prepayment's amount Enter moves on too, not appending what comes next.
keys_to alt+o "Importo dell'anticipo"
xdotool type --delay 30 1000
keys_to Return "Rata con cui è pagato l'anticipo"
# Tab reaches the printing: from the rate's cap to "Con il grafico", then "Stampa…".
keys_to alt+x "Tetto del tasso %"
keys_to Tab "Con il grafico"
keys_to Tab "Stampa il piano della simulazione"

# The first due date: ticked with its Alt letter, the box comes alive.
date_box="Data della prima scadenza"
field=
box_reads() { # box_reads LINE: the date box read now has the line
    field=$(atspi "$here/atspi_field.py" "$app_name" Simulazioni text "$date_box" "$limit") &&
        grep -qxF "$1" <<<"$field"
}
keys_to alt+m "Prima scadenza"
poll box_reads "enabled yes" || { echo "$field"; fail "ticked, the date box is not enabled"; }

grid="Piano di restituzione della simulazione"
row=
first_due() { # first_due DATE: instalment 1 of the plan shown is due on DATE
    row=$(atspi "$here/atspi_row.py" "$app_name" "$grid" 1 "$limit") &&
        grep -qxF "Scadenza"$'\t'"$1" <<<"$row"
}
why_label="Perché non c'è un piano"
why=
said() { # said TEXT: the line above the plan says TEXT
    why=$(atspi "$here/atspi_describe.py" "$app_name" Simulazioni label "$why_label" "$limit") &&
        [ "$why" = "$1" ]
}
# type_date HOW TEXT DUE: brings the focus into the date box (HOW: Tab from the tick,
# Shift+Tab from the next control, or a click on it), types TEXT in one go and waits
# for the plan's first due date DUE.
type_date() {
    local how=$1 text=$2 due=$3
    case $how in
    tab)
        keys_to alt+e "alla francese (rata costante)"
        keys_to Tab "Prima scadenza"
        keys_to Tab "$date_box"
        ;;
    shift+tab)
        keys_to alt+n "Spese iniziali"
        keys_to shift+Tab "anno civile (365 giorni)"
        keys_to shift+Tab "Erogazione"
        keys_to shift+Tab "$date_box"
        ;;
    click)
        # From another control: the click is the one that brings the focus.
        keys_to alt+n "Spese iniziali"
        local x y
        read -r x y < <(atspi "$here/atspi_place.py" "$app_name" Simulazioni text "$date_box" "$limit") ||
            fail "the date box is not on the accessibility bus"
        xdotool mousemove --sync "$x" "$y" click 1
        focused_on "$date_box" || fail "clicked, the date box has not the focus"
        ;;
    esac
    xdotool type --delay 30 "$text"
    poll first_due "$due" ||
        { echo "$row"; fail "$text typed after $how: instalment 1 is not due on $due"; }
    poll box_reads "text $text" || { echo "$field"; fail "$text typed after $how: the box changed it"; }
    echo "$text typed after $how: the plan's first due date is $due"
}

# Each way in, from a plan due on another day (the box starts at today), with each way
# of writing the date the box reads.
type_date tab 31/01/2025 31/01/2025
type_date click 28/02/2026 28/02/2026
type_date click 2025-01-31 31/01/2025
type_date shift+tab 15/3/2026 15/03/2026
type_date shift+tab 31/1/2025 31/01/2025

# A date that names no day: no plan, the line above it says why, and the box keeps the
# text as typed, not a near date.
keys_to alt+e "alla francese (rata costante)"
keys_to Tab "Prima scadenza"
keys_to Tab "$date_box"
xdotool type --delay 30 30/02/2025
refused='Nessun piano: il valore di Prima scadenza "30/02/2025" non è una data (GG/MM/AAAA o AAAA-MM-GG).'
poll said "$refused" || fail "30/02/2025 typed: the line above the plan reads \"$why\""
poll box_reads "text 30/02/2025" || { echo "$field"; fail "30/02/2025 typed: the box changed it"; }
no_plan() { row=$(atspi "$here/atspi_row.py" "$app_name" "$grid" 1 "$limit") && ! grep -q '[0-9]' <<<"$row"; }
poll no_plan || { echo "$row"; fail "30/02/2025 typed: a plan is still shown"; }
echo "30/02/2025 typed: refused, said so, left as typed"

echo "PASS: Enter and Tab move on; a first due date typed in one go after Tab, Shift+Tab or a click is the date typed; an impossible one is refused"
