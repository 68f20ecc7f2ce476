#!/usr/bin/env bash
# Builds the Debian package from a release build, installs it with apt as a user would, runs both
# programs from it and checks the files it puts in place, then removes it again. Needs root (or
# sudo) to install. Usage: scripts/check-package.sh [BUILD-FOLDER]
# Without a folder it configures and builds build/package (Release, no tests) first; a folder
# given (CI passes build/release-tests) is packaged as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-}
if [ -z "$build" ]; then
    build=build/package
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEXORIN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
fi

AS_ROOT=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
    AS_ROOT=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
if dpkg-query -W -f='${Status}' dexorin 2>/dev/null | grep -q 'install ok installed'; then
    echo "A dexorin package is installed already; remove it first (apt remove dexorin)." >&2
    exit 1
fi

rm -f "$build"/dexorin_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || { echo "cpack failed" >&2; (cd "$build" && cpack -G DEB); exit 1; }
deb=$(ls "$build"/dexorin_*.deb)
echo "Built $deb"

cleanup() { "${AS_ROOT[@]}" apt-get remove -y -qq dexorin >/dev/null 2>&1 || true; }
trap cleanup EXIT
"${AS_ROOT[@]}" apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null

fail() { echo "check-package: $*" >&2; exit 1; }
dexorin-cli --version | grep -q "Dexorin" || fail "dexorin-cli --version printed no version"
QT_QPA_PLATFORM=offscreen dexorin --help | grep -q "Usage: dexorin" || fail "dexorin --help printed no usage"
QT_QPA_PLATFORM=offscreen dexorin --version | grep -q "dexorin" || fail "dexorin --version printed no version"
for f in /usr/share/dexorin/Languages/DEXOR_ENG.lng "/usr/share/dexorin/HTML Templates/Standard.htm" \
    /usr/share/dexorin/manual/index.html /usr/share/applications/dexorin.desktop \
    /usr/share/mime/packages/dexorin.xml /usr/share/icons/hicolor/scalable/apps/dexorin.svg \
    /usr/share/man/man1/dexorin-cli.1.gz /usr/share/bash-completion/completions/dexorin-cli; do
    [ -e "$f" ] || [ -e "${f%.gz}" ] || fail "$f is not installed"
done
# The installed program finds its data beside it: a report needs the installed templates.
tmp=$(mktemp -d)
dexorin-cli new "$tmp/c.zkc" >/dev/null
dexorin-cli report "$tmp/c.zkc" -o "$tmp/r.htm" >/dev/null || fail "dexorin-cli report failed from the package"
rm -rf "$tmp"
echo "The package installs, runs and removes cleanly."
