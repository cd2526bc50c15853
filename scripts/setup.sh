#!/usr/bin/env bash
# Installs what is missing, builds, then opens the program (`run`) or runs the
# whole test suite headless (`test`). Works on a fresh Debian 12 machine as root,
# or as a user with sudo, from a git checkout or from a plain copy of the sources.
set -euo pipefail

mode=${1:-}
case "$mode" in
    run | test) ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev fonts-liberation2 qt6-translations-l10n libcups2-dev libxlsxwriter-dev
    libboost-dev zlib1g-dev
    # The desktop's default sans-serif font on Debian; without it the default falls to
    # a fixed-width font, wider than every window and chart is laid out for.
    fonts-dejavu-core
    # Reading and writing scenario files (JSON).
    nlohmann-json3-dev
    # Keeping a file's access control list when it is written again.
    libacl1-dev
    # The plan's chart; Qt Charts' CMake files need Qt OpenGL's, which its package does
    # not pull in.
    qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
)
if [ "$mode" = test ]; then
    packages+=(
        libbenchmark-dev poppler-utils
        cups-daemon cups-client
        clang libclang-rt-14-dev clang-tidy cppcheck
        xvfb xdotool x11-utils imagemagick dbus-daemon at-spi2-core python3-pyatspi
        dpkg-dev file desktop-file-utils lintian appstream python3-openpyxl
        locales libc-l10n strace
        # Files with access lists and extended attributes, and a file system that makes no
        # file without a name (FUSE), for the tests of writing files.
        acl attr bindfs
    )
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "Installing packages needs root: run this as root, or install sudo." >&2
        exit 1
    fi
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q
    as_root apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# The regional settings the tests run under, as an Italian desktop has them: a fresh
# Debian root has none but C. libc-l10n gives the C library's own messages in Italian.
if [ "$mode" = test ]; then
    for name in it_IT de_DE en_US; do
        locale -a 2>/dev/null | grep -qx "${name}.utf8" ||
            as_root localedef -i "$name" -f UTF-8 "${name}.UTF-8"
    done
fi

jobs=$(nproc)
build() { # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# Every option is given, so a build folder configured otherwise before is set right.
if [ "$mode" = run ]; then
    build build -DPIANORATE_GUI=ON -DPIANORATE_TESTS=OFF -DPIANORATE_BENCH=OFF \
        -DPIANORATE_SANITIZE=OFF
    exec build/pianorate
fi

step() { printf '\n=== %s\n' "$*"; }

step "Build and run the test suite"
build build -DPIANORATE_GUI=ON -DPIANORATE_TESTS=ON -DPIANORATE_BENCH=ON -DPIANORATE_SANITIZE=OFF
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

step "Static checks"
bash scripts/static_checks.sh build

step "The Debian package"
bash tests/package/check_package.sh build

step "The test suite again, under the address and undefined-behaviour sanitizers"
build build-asan -DPIANORATE_GUI=ON -DPIANORATE_TESTS=ON -DPIANORATE_BENCH=OFF \
    -DPIANORATE_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

step "Fuzzing the calculation and the scenario files for ${FUZZ_SECONDS:=60} s each"
CC=clang CXX=clang++ build build-fuzz -DPIANORATE_GUI=OFF -DPIANORATE_TESTS=OFF \
    -DPIANORATE_BENCH=OFF -DPIANORATE_FUZZ=ON
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for target in fuzz_schedule:seeds fuzz_scenario:scenario_seeds; do
    fuzzer=${target%%:*}
    mkdir "$corpus/$fuzzer"
    if ! "build-fuzz/tests/fuzz/$fuzzer" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
        -artifact_prefix="$corpus/$fuzzer/" "$corpus/$fuzzer" "tests/fuzz/${target#*:}" \
        >"$corpus/$fuzzer.log" 2>&1; then
        tail -n 40 "$corpus/$fuzzer.log"
        # libFuzzer prints only short inputs itself.
        for input in "$corpus/$fuzzer"/crash-* "$corpus/$fuzzer"/leak-* "$corpus/$fuzzer"/oom-* \
            "$corpus/$fuzzer"/timeout-*; do
            if [ -e "$input" ]; then base64 "$input"; fi
        done
        echo "The fuzzer $fuzzer found a fault; the input is printed above (Base64)." >&2
        exit 1
    fi
    echo "$fuzzer:"
    grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|peak_rss))' \
        "$corpus/$fuzzer.log"
done
