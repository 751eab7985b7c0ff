#!/usr/bin/env bash
# Installs the Debian 12 packages Pixolet needs to build, run and test.
# Idempotent: when every package and the test locale are present it does nothing but check.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 python3-clang-14 clang-format clang lld
  libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libjpeg62-turbo-dev libsqlite3-dev
  libpng-dev libtiff-dev libspng-dev libjpeg-turbo-progs libtiff-tools nsis-common
  libmagickwand-6.q16-dev imagemagick libdeflate-dev libopenjp2-7-dev pngcheck libvips-dev
  gettext xvfb xauth locales dbus-daemon
  libasound2-dev libvorbis-dev libmpg123-dev libxmp-dev
  mpg123 vorbis-tools xmp
  libexiv2-dev libvips-tools
  libgif-dev libimagequant-dev libimage-exiftool-perl
  poppler-utils
  libxml2-dev libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The name-order tests need a locale with a collation; "locales" has its sources.
if ! locale -a 2>/dev/null | grep -qix 'en_US\.utf-\?8'; then
  echo "Generating the locale en_US.UTF-8"
  $sudo localedef -i en_US -f UTF-8 en_US.UTF-8
fi
