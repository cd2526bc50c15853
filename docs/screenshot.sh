#!/usr/bin/env bash
# Takes the screenshots of the README and the guide from the built program, on a virtual
# screen under Italian settings, driven by the keys a user would press:
#   docs/images/main-window.png            100000 at 5 % over 20 years, monthly, panel 1
#   docs/images/simulation-plan.png        F6: the same loan with a first due date, costs
#                                          and a prepayment that shortens the plan
#   docs/images/simulation-comparison.png  its Confronto page
#   docs/images/simulation-chart.png       its Grafico page
# Run it again when the windows change. Needs xvfb, xdotool, x11-utils, imagemagick and
# the it_IT.UTF-8 locale (bash scripts/setup.sh test installs them).
#   usage: docs/screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$here/${1:-build}/pianorate"
images="$here/docs/images"
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
locale -a | grep -qx 'it_IT.utf8' || { echo "the it_IT.UTF-8 locale is missing" >&2; exit 1; }

# A world of its own: the user's settings and folders are left alone.
scratch=$(mktemp -d)
xvfb=
app=
finish() {
    for pid in $app $xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap finish EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LC_ALL=it_IT.UTF-8 QT_QPA_PLATFORM=xcb

# Xvfb chooses a free display and writes its number on the descriptor given; it keeps
# the root window's properties (-noreset). The screen is 1280 x 1024, and a desktop's
# panels declared on it leave 1024 x 768 free: the main window takes the size it has on
# a 1024 x 768 screen, and the Simulazioni window has room to be made taller than it
# opens, for its pages to show more of the plan.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
timeout 10 bash -c "until [ -s '$scratch/display' ]; do sleep 0.1; done"
export DISPLAY=:$(head -n 1 "$scratch/display")
timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done'
xprop -root -format _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1024, 768"

# The window's pixels, to tell when it has changed.
pixels() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
# Waits until a window shows something else than BEFORE and then holds still: the keys
# pressed have been taken and the window has finished drawing their result.
settled() { # settled WINDOW BEFORE
    local last now
    last=$(pixels "$1")
    for _ in $(seq 100); do
        sleep 0.2
        now=$(pixels "$1")
        [ "$now" != "$2" ] && [ "$now" = "$last" ] && return 0
        last=$now
    done
    echo "the window did not settle" >&2
    return 1
}
# Presses keys in a window and waits for their result.
keys() { # keys WINDOW XDOTOOL-ARGUMENTS...
    local window=$1 before
    shift
    before=$(pixels "$window")
    xdotool "$@"
    settled "$window" "$before"
}
# The window alone, without the empty screen around it, in 256 colours and without the
# time it was taken, so that an unchanged window gives an unchanged file.
shoot() { # shoot WINDOW NAME
    import -window "$1" "$scratch/shot.png"
    convert "$scratch/shot.png" +dither -colors 256 -strip "PNG8:$images/$2.png"
    echo "wrote docs/images/$2.png"
}
window_named() { timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }

mkdir -p "$images"
"$program" &
app=$!
main=$(window_named '^Piano Rate')
xdotool windowfocus --sync "$main"
for entry in 100000 5 20; do
    keys "$main" type --delay 30 "$entry"
    keys "$main" key Return
done
keys "$main" key alt+m
shoot "$main" main-window

# F6 from panel 1 (the focus is on its Mensile button) opens the Simulazioni window.
xdotool key F6
simulation=$(window_named '^Simulazioni$')
keys "$simulation" windowmove --sync "$simulation" 0 0
keys "$simulation" windowsize --sync "$simulation" 1000 960
xdotool windowfocus --sync "$simulation"
# The first due date: its check box (Alt+M), then, from its day, the date typed in one
# go (each section full moves on to the next); a day any month has.
keys "$simulation" key alt+m
keys "$simulation" key Tab
keys "$simulation" type --delay 30 15012025
keys "$simulation" key alt+n
keys "$simulation" type --delay 30 1500
keys "$simulation" key alt+r
keys "$simulation" type --delay 30 2
# A prepayment of 10000 with instalment 6, added by Enter; then the shorter duration.
keys "$simulation" key alt+o
keys "$simulation" type --delay 30 10000
keys "$simulation" key Tab
keys "$simulation" type --delay 30 6
keys "$simulation" key Return
keys "$simulation" key alt+d
shoot "$simulation" simulation-plan

# The pages' tabs: Alt+L twice leaves the print box as it was, with the focus; Tab
# goes by the print button to the tabs, and Right turns the pages.
keys "$simulation" key alt+l
keys "$simulation" key alt+l
keys "$simulation" key Tab
keys "$simulation" key Tab
keys "$simulation" key Right
shoot "$simulation" simulation-comparison
keys "$simulation" key Right
shoot "$simulation" simulation-chart
