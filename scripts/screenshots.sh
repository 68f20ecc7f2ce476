#!/usr/bin/env bash
# Saves pictures of the desktop program's windows into docs/screenshots/: the main window with an
# empty catalog and with a scanned sample catalog, and the dialogs the menus open. The program runs under Xvfb (a virtual X
# server) on a sample catalog this script makes, with settings of its own, so the user's settings
# are never touched. Build first (cmake --build --preset dev).
#
#   bash scripts/screenshots.sh [build folder]      (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${1:-build/dev}/bin
out=docs/screenshots
for tool in "$bin/dexorin" "$bin/dexorin-cli"; do
    [[ -x $tool ]] || { echo "missing $tool: build first" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; without Xvfb the offscreen platform draws the same widgets.
if command -v Xvfb >/dev/null; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
else
    echo "Xvfb not found: using the offscreen platform" >&2
    export QT_QPA_PLATFORM=offscreen
fi
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work LC_ALL=C.UTF-8 TZ=UTC

# The sample media: a music folder and a photo folder with a few files and an archive.
media=$work/media
mkdir -p "$media/Music/Jazz" "$media/Music/Live" "$media/Photos/2024/Summer" "$media/Photos/2025"
head -c 300000 /dev/zero >"$media/Music/Jazz/blue.mp3"
head -c 5000000 /dev/zero >"$media/Music/Live/set1.flac"
head -c 2048 /dev/zero >"$media/Photos/2024/Summer/beach.jpg"
head -c 4096 /dev/zero >"$media/Photos/2025/snow.jpg"
printf 'Concert recordings\n' >"$media/Music/Live/readme.txt"
tar -C "$media/Music" -cf "$media/Music/old-tapes.tar" Jazz
find "$media" -exec touch -d "2024-06-01 12:00" {} +
catalog=$work/sample.zkc
"$bin/dexorin-cli" scan "$catalog" "$media/Music" --group Home >/dev/null
"$bin/dexorin-cli" scan "$catalog" "$media/Photos" --group Home >/dev/null

shot() { # <picture> [catalog] [tree path to select] [action whose dialog is pictured]
    # With palette=dark the program draws in the Fusion style with a dark palette.
    local picture=$1 path=${2:-} node=${3:-} dialog=${4:-} style=()
    [[ ${palette:-} == dark ]] && style=(-style Fusion)
    rm -rf "$XDG_CONFIG_HOME"
    DEXORIN_SCREENSHOT=$out/$picture DEXORIN_SCREENSHOT_NODE=$node DEXORIN_SCREENSHOT_DIALOG=$dialog \
        DEXORIN_SCREENSHOT_PALETTE=${palette:-} timeout 30 "$bin/dexorin" "${style[@]}" ${path:+"$path"}
    echo "$out/$picture"
}
shot main-empty.png
shot main-catalog.png "$catalog" 'My Catalog\Home\Music'
shot options.png "" "" actOptions
shot report.png "$catalog" 'My Catalog\Home\Music' mmiToolsReport
shot about.png "" "" mmiHelpAbout
shot catalog-info.png "$catalog" "" actCatalogInfo
shot properties.png "$catalog" 'My Catalog\Home\Music' actProperties
shot name.png "$catalog" 'My Catalog\Home' actAddGroup
shot add-volume.png "" "" actAddVolume
shot select-columns.png "$catalog" 'My Catalog\Home\Music' pmiPluginsColumns
shot stored-queries.png "" "" pmiManageStoredQueries
palette=dark shot main-catalog-dark.png "$catalog" 'My Catalog\Home\Music'
