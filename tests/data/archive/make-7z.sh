#!/usr/bin/env bash
# Writes sample.7z with p7zip (not needed to build or test): Docs/readme.txt (9 bytes), top.bin
# (300 bytes) and link, a symbolic link to "Docs/readme.txt" (15 bytes of target), all dated
# 2010-06-15 12:30:00 UTC.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Docs"
printf 'Hello 7z\n' > "$work/Docs/readme.txt"
head -c 300 /dev/zero | tr '\0' x > "$work/top.bin"
ln -s Docs/readme.txt "$work/link"
TZ=UTC touch -h -d '2010-06-15 12:30:00' "$work/Docs/readme.txt" "$work/top.bin" "$work/link" "$work/Docs"
rm -f sample.7z
(cd "$work" && 7z a -bd -snl -mx=9 "$OLDPWD/sample.7z" Docs top.bin link >/dev/null)
