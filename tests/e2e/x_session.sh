# Sourced by the end-to-end scripts, after their checks for missing tools, with their
# own arguments: the script again inside a session bus of its own (for the
# accessibility bus to live on), a runtime folder, a virtual X server on a free display
# (DISPLAY), and the end of every process they start (app_pid, xvfb_pid) when they
# exit. Gives them `fail`, `atspi`, `poll` and `focus`.
#
# Nothing waits for a fixed time: each step polls for what it needs (a window mapped, an
# object on the accessibility bus, the focus taken, a size changed, a job done) up to a
# generous limit, so that a machine busy with other work makes the test slower, not red.
#   usage: source "$here/x_session.sh" "$@"

# The runtime folder is the session's from the start: the accessibility bus, which the
# session bus starts when first asked, puts its socket there. Without it the bus would
# take one path in the user's home, shared with any other session running at the same
# time, and the two would talk over each other.
if [ -z "${PIANORATE_E2E_SESSION:-}" ]; then
    runtime=$(mktemp -d)
    PIANORATE_E2E_SESSION=$runtime XDG_RUNTIME_DIR=$runtime \
        exec dbus-run-session -- bash "${BASH_SOURCE[1]}" "$@"
fi

runtime=$PIANORATE_E2E_SESSION
export XDG_RUNTIME_DIR=$runtime
xvfb_pid=
app_pid=
cleanup() {
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    exit 1
}

# How long any one step may take, in seconds: far more than it takes on a busy machine.
limit=${PIANORATE_E2E_LIMIT:-90}

# A client of the accessibility bus now and then fails to connect to it at once (the
# bus is still busy with the program's events): try again until the limit.
atspi() {
    local output error deadline=$((SECONDS + limit))
    while :; do
        output=$(timeout "$limit" "$python" "$@" 2>"$runtime/atspi.err") &&
            { printf '%s\n' "$output"; return 0; }
        error=$(cat "$runtime/atspi.err")
        [ "$SECONDS" -lt "$deadline" ] || { printf '%s\n' "$error" >&2; return 1; }
        sleep 0.5
    done
}

# poll COMMAND...: runs the command until it succeeds, up to the limit.
poll() {
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# focus WINDOW_ID TITLE_PREFIX [FOCUSED_NAME]: gives the window the keyboard and waits
# until the program has taken it, with the focus on the control named so.
focus() {
    xdotool windowfocus --sync "$1"
    timeout $((limit + 30)) "$python" "$here/atspi_state.py" "$app_name" "$2" "$limit" \
        ${3:+"$3"} || fail "the window $2 did not take the focus${3:+ on $3}"
}

# mapped_window TITLE_REGEX: prints the id of the mapped window whose title matches,
# once there is one; fails when none comes within the limit.
mapped_window() {
    local id
    id=$(timeout "$limit" xdotool search --sync --onlyvisible --name "$1" | head -n 1) || true
    [ -n "$id" ] && printf '%s\n' "$id"
}

# Xvfb chooses a free display and writes its number on the descriptor given. It keeps
# the root window's properties when its clients leave (-noreset), such as a desktop's
# panel that a script declares there. Its screen is 1366 x 768 unless the script chose
# another (screen_size, as WIDTHxHEIGHT) before sourcing this.
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 "${screen_size:-1366x768}x24" -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
poll test -s "$display_file" || fail "Xvfb chose no display"
export DISPLAY=:$(head -n 1 "$display_file")
rm -f "$display_file"
poll xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
