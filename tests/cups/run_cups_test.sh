#!/usr/bin/env bash
# Runs the printing-system test program against a CUPS scheduler of its own: its
# configuration, socket, spool and logs live in a temporary folder, so the machine's
# printers and settings are neither used nor changed. Its one queue, the default, is a
# raw queue whose backend keeps every job as a PDF file for the program to read.
#   usage: run_cups_test.sh TEST_PROGRAM [test arguments...]
# The program may stop the scheduler and start it again with the same configuration
# (PIANORATE_TEST_CUPSD_*); it writes the new scheduler's process id into
# PIANORATE_TEST_CUPSD_RESTARTED so that it goes too.
# Exits 77 (skipped) when not run as root or when CUPS is not installed. Every wait is
# bounded; on the way out the queue, the backend, the scheduler and the folder go.
set -euo pipefail

program=$1
shift

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: starting a CUPS scheduler needs root"
    exit 77
fi
for tool in /usr/sbin/cupsd lpadmin lpstat; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool not found (package cups)"
        exit 77
    fi
done

queue=PianoRateTest
work=$(mktemp -d /tmp/pianorate-cups.XXXXXX)
# The backend must sit among the system's backends: the scheduler's security profile
# lets it run third-party backends from there only.
scheme=pianorate-test-$$
backend=/usr/lib/cups/backend/$scheme
cupsd_pid=

stop() { # stop PID: asks, then insists
    kill "$1" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
}

cleanup() {
    if [ -s "$work/cupsd.restarted" ]; then
        timeout 10 lpadmin -x "$queue" 2>/dev/null || true
        stop "$(cat "$work/cupsd.restarted")"
    fi
    if [ -n "$cupsd_pid" ]; then
        timeout 10 lpadmin -x "$queue" 2>/dev/null || true
        stop "$cupsd_pid"
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    rm -f "$backend"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

chmod 755 "$work"
mkdir -p "$work/etc" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" "$work/jobs"

cat >"$work/etc/cupsd.conf" <<CONF
LogLevel info
Listen $work/cups.sock
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
CONF

# Called by the scheduler with the job's file as the sixth argument (or the job on
# standard input); the folder is the path of the queue's device URI.
cat >"$backend" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && exit 0
folder=${DEVICE_URI#*:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$folder/.job-$1" || exit 1
mv "$folder/.job-$1" "$folder/job-$1.pdf"
BACKEND
chmod 700 "$backend" # run as root, like the system's own backends

export CUPS_SERVER=$work/cups.sock
/usr/sbin/cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" \
    >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

show_log() {
    echo "--- scheduler log:"
    tail -n 40 "$work/log/error_log" "$work/log/cupsd.out" 2>/dev/null || true
}

up=
for _ in $(seq 100); do
    # lpstat -r exits 0 either way; only its words tell.
    if [ "$(timeout 5 lpstat -r 2>/dev/null)" = "scheduler is running" ]; then
        up=yes
        break
    fi
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$up" ]; then
    echo "FAIL: the CUPS scheduler did not start"
    show_log
    exit 1
fi

timeout 10 lpadmin -p "$queue" -E -v "$scheme:$work/jobs"
timeout 10 lpadmin -d "$queue"

status=0
PIANORATE_TEST_QUEUE=$queue PIANORATE_TEST_JOBS=$work/jobs \
    PIANORATE_TEST_DEVICE_URI="$scheme:$work/jobs" PIANORATE_TEST_CUPSD_PID=$cupsd_pid \
    PIANORATE_TEST_CUPSD_CONF=$work/etc/cupsd.conf \
    PIANORATE_TEST_CUPSD_FILES=$work/etc/cups-files.conf \
    PIANORATE_TEST_CUPSD_RESTARTED=$work/cupsd.restarted \
    timeout 1200 "$program" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    show_log
fi
exit "$status"
