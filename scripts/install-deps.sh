#!/usr/bin/env bash
# Installs the Debian 12 packages Pixolet needs to build, run and test.
# Idempotent: when every package is present it does nothing but check.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 clang-format clang-tidy clang lld
  libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libjpeg62-turbo-dev libsqlite3-dev
  libpng-dev libtiff-dev libspng-dev libjpeg-turbo-progs libtiff-tools nsis-common
  libmagickwand-6.q16-dev imagemagick libdeflate-dev libopenjp2-7-dev pngcheck libvips-dev
  gettext xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
