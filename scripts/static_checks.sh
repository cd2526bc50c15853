#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) and cppcheck over src/, using the compile commands
# of a configured build folder (default: build). Fails on any finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}

# Every source file, found on disk: the sources need not be a git checkout.
mapfile -t sources < <(find src -name '*.cpp' | LC_ALL=C sort)
echo "clang-tidy: ${#sources[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$' "$log" || true
if [ "$status" -ne 0 ]; then
    echo "clang-tidy found problems (listed above)" >&2
    exit 1
fi

echo "cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --library=qt --inline-suppr \
    --error-exitcode=1 --quiet -I src src
echo "static checks: clean"
