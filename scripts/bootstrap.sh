#!/usr/bin/env bash
# Sets up Dexorin on a fresh Debian 12 machine: installs what is missing, builds, and then either
# starts the desktop program (no argument) or runs the whole test suite (--test). Without a
# display (a server, a container, a terminal login) it shows the command-line tool's help instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# Runs the suite of a build once more as a throwaway user when this runs as root, so the tests
# that need a user without root's powers (unreadable folders, read-only files) run too.
test_as_user() {
    local build=$1 user=dexorin-test
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    fi
    # The tests reach the checkout by absolute paths (ctest changes into the build folder, the
    # tests open their data), so the user must get there from the root of the file system, not
    # merely from the folder this runs in.
    local top=$PWD
    if ! runuser -u "$user" -- test -r "$top/CMakeLists.txt" -a -r "$top/tests/data" -a -x "$top/$build/bin"; then
        echo "Not running the tests as '$user': it cannot reach $top (a folder above it is closed" >&2
        echo "to other users, as a home folder of mode 700 is; 'chmod o+x' on it, or clone under /srv)." >&2
        return 0
    fi
    local home
    home=$(mktemp -d)
    mkdir -p "$build/Testing"
    chown -R "$user" "$home" "$build/Testing"
    runuser -u "$user" -- env HOME="$home" ctest --test-dir "$build" -j "$jobs" --output-on-failure
    rm -rf "$home"
}

case "$mode" in
run)
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j "$jobs"
    if [[ -x build/dev/bin/dexorin && ( -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ) ]]; then
        exec build/dev/bin/dexorin
    fi
    echo "No display to show the desktop program on: here is the command-line tool." >&2
    echo "(On a desktop, start it with build/dev/bin/dexorin.)" >&2
    exec build/dev/bin/dexorin-cli --help
    ;;
--test)
    # The cheap checks first: every C++ file formatted, every include within its layer.
    bash scripts/check-format.sh
    python3 scripts/check-includes.py
    # The build users run: Release, with the tests.
    cmake --preset release-tests >/dev/null
    cmake --build --preset release-tests -j "$jobs"
    ctest --preset release-tests -j "$jobs"
    if [ "$(id -u)" -eq 0 ]; then test_as_user build/release-tests; fi
    # The core, platform and command-line tool tests once more under AddressSanitizer and UBSan,
    # with every fuzz target's committed corpus replayed (the fuzz.* tests).
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"
    ;;
*)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac
