#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing Dexorin needs.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
  # tests, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # file-system images the volume tests make and probe without mounting
  dosfstools e2fsprogs genisoimage udftools
  # core libraries
  libgcrypt20-dev libsodium-dev libtag1-dev libarchive-dev libudev-dev libblkid-dev zlib1g-dev
  libxxhash-dev
  # video headers of MP4, Matroska, MPEG, ASF and FLV files
  libavformat-dev libavcodec-dev libavutil-dev
  # command-line tool
  libcli11-dev nlohmann-json3-dev
  # GUI
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-multimedia-dev libgl-dev
  qt6-qpa-plugins xvfb xauth
  # real packer and content plug-ins used by the plug-in tests
  doublecmd-plugins
  # tools the end-to-end tests drive (zsh and fish check the completion scripts)
  python3 cpio zsh fish
  # reference hashers the content-hash tests and benchmark compare with
  xxhash
  # tools the archive tests build archives with (tar and dpkg-deb come with every system)
  zip libarchive-tools gcab
  # the Debian package (cpack's DEB generator runs file and dpkg-shlibdeps)
  file dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# As root apt-get runs directly; otherwise through sudo, which resets the environment, so the
# setting that keeps apt-get from asking questions is passed on the command line.
AS_ROOT=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not available. Either run this script as root" >&2
    echo "(su -c 'bash scripts/install-deps.sh'), or have an administrator install the packages" >&2
    echo "with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  AS_ROOT=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
echo "Installing: ${missing[*]}"
"${AS_ROOT[@]}" apt-get update -qq
"${AS_ROOT[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
