#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it: its dependencies, its
# files, its desktop entry; then, as root, installs it, runs the end-to-end test
# against the installed program and removes the package again.
#   usage: check_package.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fail() {
    echo "FAIL: $*"
    exit 1
}

log=$(cd "$build" && cpack -G DEB 2>&1) || { echo "$log"; fail "cpack did not make the package"; }
deb=$(ls -t "$build"/pianorate_*.deb | head -n 1)
echo "package: $deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6printsupport6 libc6; do
    grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib"
done

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/pianorate ./usr/share/applications/example.pianorate.PianoRate.desktop \
    ./usr/share/icons/hicolor/32x32/apps/example.pianorate.PianoRate.png; do
    grep -qF " $path" <<<"$contents" || fail "the package lacks $path"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/example.pianorate.PianoRate.desktop" ||
    fail "the desktop entry is not valid"
echo "desktop entry: valid"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' pianorate 2>/dev/null | grep -q 'ok installed'; then
    echo "SKIP: pianorate is already installed on this machine; not touching it"
    exit 0
fi
trap 'dpkg -r pianorate >/dev/null 2>&1 || true; rm -rf "$unpacked"' EXIT
dpkg -i "$deb" >/dev/null
echo "installed; the end-to-end test against /usr/bin/pianorate:"
bash "$tests/cups/run_cups_test.sh" bash "$tests/e2e/e2e_typical_use.sh" /usr/bin/pianorate 2>&1 |
    grep -E '^(PASS|FAIL|SKIP)'
test "${PIPESTATUS[0]}" -eq 0
