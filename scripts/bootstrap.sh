#!/usr/bin/env bash
# Sets up Dexorin on a fresh Debian 12 machine: installs what is missing, builds, and then either
# starts the desktop program (no argument) or runs the whole test suite (--test). Without a
# display (a server, a container, a terminal login) it shows the command-line tool's help instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"

case "$mode" in
run)
    if [[ -x build/dev/bin/dexorin && ( -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ) ]]; then
        exec build/dev/bin/dexorin
    fi
    echo "No display to show the desktop program on: here is the command-line tool." >&2
    echo "(On a desktop, start it with build/dev/bin/dexorin.)" >&2
    exec build/dev/bin/dexorin-cli --help
    ;;
--test)
    ctest --preset dev -j "$jobs"
    # The core and platform tests once more under AddressSanitizer and UBSan.
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"
    ;;
*)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac
