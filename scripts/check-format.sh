#!/usr/bin/env bash
# Fails when a C++ file of src, tests, bench or fuzz is not formatted as .clang-format says, naming
# each place; `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    sort -z | xargs -0 clang-format --dry-run -Werror
