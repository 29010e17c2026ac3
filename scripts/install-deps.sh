#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need,
# skipping those already present so a repeated run costs a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libogg-dev libtheora-dev libvorbis-dev
  libmp3lame-dev
  libfontconfig-dev fontconfig fonts-ipafont-gothic
  libgtest-dev libgmock-dev libbenchmark-dev
  liblz4-dev  # the benchmarks only: a peer of the archive decoder
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
