#!/usr/bin/env bash
# Installs the Debian packages Vantrell needs: those for building and running it, and with
# --tests also those the tests, benchmarks and sanitizer builds use. Idempotent: does nothing when
# every package is already installed.
#   bash scripts/setup.sh [--tests]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-image-formats-plugins libqt6opengl6-dev libgl-dev
    libvips-dev libopenjp2-7-dev
    libexiv2-dev zlib1g-dev
    liblcms2-dev libcairo2-dev
    libmagick++-6.q16-dev
    libarchive-dev
    libraw-dev libtiff-dev
    fonts-dejavu-core
)
# Independent readers the tests check outputs with, the tools they make fixtures with, the
# screenshots' X server with a window manager (placement tests need real frames), and clang with
# its sanitizer runtime.
test_packages=(
    libvips-tools exiv2 libimage-exiftool-perl imagemagick graphicsmagick libtiff-tools
    poppler-utils qpdf time openssl
    xvfb xauth openbox x11-utils
    clang-14 libclang-rt-14-dev
)
[ "${1:-}" = "--tests" ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
