#!/usr/bin/env bash
# Checks that an install stands alone: `cmake --install` into a fresh prefix puts the decoder
# helper beside the program and a link to the program in bin/, and with the build folder renamed
# away the installed folder still decodes a BMP (a format only the helper decodes). The engine is driven by the headless runner,
# copied beside the installed program so that it looks for its helper where the program does.
#   bash scripts/check-install.sh      (after a full build into ./build)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
away=""
restore() {
    if [ -n "$away" ] && [ -d "$away" ]; then mv "$away" build; fi
    rm -rf "$work"
}
trap restore EXIT

cmake --install build --prefix "$work/prefix" >/dev/null
bundle="$work/prefix/lib/vantrell"
for f in vantrell vantrell-decoder; do
    if [ ! -x "$bundle/$f" ]; then
        echo "check-install: the install has no $f beside the program ($bundle)" >&2
        exit 1
    fi
done
if [ "$(readlink -f "$work/prefix/bin/vantrell")" != "$(readlink -f "$bundle/vantrell")" ]; then
    echo "check-install: bin/vantrell does not lead to the installed program" >&2
    exit 1
fi
cp build/bench/vantrell-run "$bundle/"

mkdir -p "$work/in" "$work/out"
convert -size 37x23 gradient:'#c04020-#2040c0' -type TrueColor "BMP3:$work/in/photo.bmp"

away="build.away-$$"
mv build "$away"
if ! out=$(QT_QPA_PLATFORM=offscreen "$bundle/vantrell-run" --out "$work/out" "$work/in/photo.bmp" 2>&1); then
    echo "check-install: the installed runner failed:" >&2
    echo "$out" >&2
    exit 1
fi
mv "$away" build
away=""

written=$(find "$work/out" -type f -name 'photo.*' | head -n 1)
if ! grep -q '^ok' <<<"$out" || [ -z "$written" ] || [ "$(vipsheader -f width "$written")x$(vipsheader -f height "$written")" != 37x23 ]; then
    echo "check-install: the BMP was not converted by the installed folder:" >&2
    echo "$out" >&2
    exit 1
fi
echo "check-install: the installed program's folder holds its decoder helper and decodes a BMP on its own"
