# Sourced by the end-to-end scripts, after their checks for missing tools, with their
# own arguments: the script again inside a session bus of its own (for the
# accessibility bus to live on), a runtime folder, a virtual X server on a free display
# (DISPLAY), and the end of every process they start (app_pid, xvfb_pid) when they
# exit. Gives them `fail` and `atspi`.
#   usage: source "$here/x_session.sh" "$@"

if [ -z "${PIANORATE_E2E_SESSION:-}" ]; then
    PIANORATE_E2E_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[1]}" "$@"
fi

runtime=$(mktemp -d)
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

# A client of the accessibility bus now and then fails to connect to it at once (the
# bus is still busy with the program's events): try again, a few times.
atspi() {
    local output
    for _ in $(seq 10); do
        output=$(timeout 30 "$python" "$@" 2>/dev/null) && { printf '%s\n' "$output"; return 0; }
        sleep 1
    done
    return 1
}

# Xvfb chooses a free display and writes its number on the descriptor given. It keeps
# the root window's properties when its clients leave (-noreset), such as a desktop's
# panel that a script declares there.
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1366x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$display_file")
rm -f "$display_file"
timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done' || fail "Xvfb did not start"
