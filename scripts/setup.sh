#!/usr/bin/env bash
# Installs what is missing, builds, then opens the program (`run`) or runs the
# whole test suite headless (`test`). Works on a fresh Debian 12 machine as root,
# or as a user with sudo.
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
    qt6-base-dev libgl-dev fonts-liberation2
)
if [ "$mode" = test ]; then
    packages+=(
        libbenchmark-dev poppler-utils
    )
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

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

jobs=$(nproc)
build() { # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

if [ "$mode" = run ]; then
    build build -DPIANORATE_TESTS=OFF -DPIANORATE_BENCH=OFF
    if [ -x build/src/ui/pianorate ]; then
        exec build/src/ui/pianorate
    fi
    echo "Built the calculation core; the window is not there yet."
    exit 0
fi

build build
ctest --test-dir build --output-on-failure -j "$jobs"
