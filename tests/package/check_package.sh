#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it: its dependencies, its
# files, its desktop entry and AppStream metainfo, its hardening, and Debian's own
# judgement of it (lintian: no error, no warning); then, as root, installs it, runs the
# end-to-end test against the installed program and removes the package again.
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
for lib in libqt6widgets6 libqt6printsupport6 libqt6charts6 libqt6svg6 libc6 libacl1 \
    libxlsxwriter qt6-translations-l10n; do
    grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib"
done

id=example.pianorate.PianoRate
contents=$(dpkg-deb -c "$deb")
paths=(./usr/bin/pianorate ./usr/share/applications/$id.desktop
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/man/man1/pianorate.1.gz
    ./usr/share/doc/pianorate/copyright ./usr/share/doc/pianorate/changelog.gz
    ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/mime/packages/$id.xml
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-pianorate-scenario.svg)
for size in 16 32 48 64 128 256; do
    paths+=("./usr/share/icons/hicolor/${size}x$size/apps/$id.png"
        "./usr/share/icons/hicolor/${size}x$size/mimetypes/application-x-pianorate-scenario.png")
done
for path in "${paths[@]}"; do
    grep -qF " $path" <<<"$contents" || fail "the package lacks $path"
done

# The modules the program loads: the window, the "Simulazioni" window (which the window
# loads), the chart for --grafico, and the workbook's writer.
for module in pianorate-window.so pianorate-simulation.so pianorate-chart.so \
    pianorate-workbook.so; do
    grep -qE " \./usr/lib/[^/]+/pianorate/$module\$" <<<"$contents" ||
        fail "the package lacks $module in the program's library folder"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/$id.desktop" ||
    fail "the desktop entry is not valid"
echo "desktop entry: valid"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream metainfo is not valid"

# Each icon is as large as the folder it lies in says.
for size in 16 32 48 64 128 256; do
    icon="$unpacked/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    grep -q "PNG image data, $size x $size," <<<"$(file "$icon")" ||
        fail "$(file "$icon") is not $size x $size"
done

# Relocations read-only and bound at start (lintian reports the lack of bindnow only as
# information).
dynamic=$(readelf -dW "$unpacked/usr/bin/pianorate")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "the program is not linked with -z now"
readelf -lW "$unpacked/usr/bin/pianorate" | grep -q GNU_RELRO ||
    fail "the program is not linked with -z relro"
echo "hardening: relro, bindnow"

# Debian's own checks; lintian warns when run as root, which is no finding.
lintian_log=$(lintian --fail-on error,warning "$deb" 2>&1) || {
    echo "$lintian_log"
    fail "lintian found errors or warnings"
}
grep -v 'running with root privileges' <<<"$lintian_log" || true
echo "lintian: no error, no warning"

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
