#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantrell need. Idempotent:
# does nothing when every package is already installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-image-formats-plugins libqt6opengl6-dev libgl-dev
    libvips-dev libvips-tools libopenjp2-7-dev
    libexiv2-dev exiv2 libimage-exiftool-perl zlib1g-dev
    liblcms2-dev libcairo2-dev
    libmagick++-6.q16-dev imagemagick graphicsmagick
    libarchive-dev
    libraw-dev libtiff-dev libtiff-tools
    fonts-dejavu-core
    xvfb xauth poppler-utils qpdf time
    clang-14 libclang-rt-14-dev
)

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
