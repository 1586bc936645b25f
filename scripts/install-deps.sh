#!/usr/bin/env bash
# Installs every Debian package that building, running and testing k47 needs.
# Only missing packages are installed, so a second run costs well under a second.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libepoxy-dev
  glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev
  libopenal-dev liblua5.1-0-dev lua-filesystem-dev libboost-dev libloki-dev
  zlib1g-dev libpng-dev libjpeg-dev libogg-dev libvorbis-dev libtheora-dev liblzo2-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth twm locales
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
