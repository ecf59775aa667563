#!/usr/bin/env bash
# Engine against the tools users would pick instead, on one generated batch and one job:
# scale to fit 1600x1200 keeping the ratio, JPEG quality 85, metadata kept.
# The engine runs twice: with its default (one file per core side by side) and with --jobs 1
# (one file at a time); their outputs are compared byte for byte.
# Prints wall time, peak memory and each tool's ratio to the engine's default. Not part of CI.
#   bash bench/run-bench.sh [COUNT] [WIDTHxHEIGHT]      (default 40 4000x3000)
# VANTRELL_RUNNER=path/to/vantrell-run times that runner (another build) instead of building ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/photo.sh
count=${1:-40}
size=${2:-4000x3000}
w=${size%x*}
h=${size#*x}

if [ -n "${VANTRELL_RUNNER:-}" ]; then
    runner=$VANTRELL_RUNNER
else
    bash scripts/build.sh >/dev/null
    runner=build/bench/vantrell-run
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

echo "making $count photo-like ${w}x${h} JPEGs with Exif and an sRGB profile..."
for i in $(seq 1 "$count"); do
    f="$work/src/photo_$(printf %03d "$i").jpg"
    photo_pixels "$work" "$w" "$h" "$i" "$work/u.v"
    vips jpegsave "$work/u.v" "$f" --Q 92 --profile srgb
    exiv2 -M"set Exif.Image.Make Vantrell" -M"set Exif.Image.Model Bench" \
          -M"set Exif.Photo.DateTimeOriginal 2024:05:0$((i % 9 + 1)) 12:00:00" \
          -M"set Exif.Image.XResolution 300/1" -M"set Exif.Image.YResolution 300/1" \
          -M"set Exif.Image.ResolutionUnit 2" "$f"
done
rm -f "$work"/*.v
load=$(cut -d' ' -f1-3 /proc/loadavg)

measure() { # name, command...
    local name=$1
    shift
    rm -rf "$work/out" && mkdir -p "$work/out"
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || {
        echo "$name failed:" >&2
        tail -5 "$work/err.txt" >&2
    }
    local wall rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt" |
        awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    local outputs
    outputs=$(find "$work/out" -type f | wc -l)
    echo "$name $wall $rss $outputs" >>"$work/results.txt"
}

: >"$work/results.txt"
job=(--set encodeFormat=1 --set compressionValue=0.85 --set copyEXIF=1
    --set encodeResolution=3 --set encodeUnit=0 --set encodeScaleProportioneel=1
    --set encoderencodeWidth=1600 --set encoderencodeHeight=1200
    --set encodeWidth=1600 --set encodeHeight=1200)
measure vantrell "$runner" "${job[@]}" --out "$work/out" "$work/src"
mv "$work/out" "$work/out-default"
measure vantrell-jobs-1 "$runner" "${job[@]}" --jobs 1 --out "$work/out" "$work/src"
same=yes
for f in "$work"/out-default/*; do
    cmp -s "$f" "$work/out/$(basename "$f")" || same="NO ($(basename "$f") differs)"
done
[ "$(find "$work/out" -type f | wc -l)" = "$(find "$work/out-default" -type f | wc -l)" ] || same="NO (counts differ)"
measure vipsthumbnail sh -c "vipsthumbnail '$work'/src/*.jpg --size 1600x1200 -o '$work/out/%s.jpg[Q=85]'"
measure gm-mogrify sh -c "cd '$work/src' && gm mogrify -output-directory '$work/out' -resize 1600x1200 -quality 85 *.jpg"
measure im-mogrify sh -c "mogrify -path '$work/out' -resize 1600x1200 -quality 85 '$work'/src/*.jpg"

echo
printf "%-16s %10s %12s %8s %12s %12s\n" tool "wall (s)" "peak (MiB)" outputs "time ratio" "mem ratio"
read -r _ ew er _ < <(head -1 "$work/results.txt")
while read -r name wall rss outputs; do
    awk -v n="$name" -v w="$wall" -v r="$rss" -v o="$outputs" -v ew="$ew" -v er="$er" \
        'BEGIN { printf "%-16s %10.2f %12.1f %8d %12.2f %12.2f\n", n, w, r/1024, o, w/ew, r/er }'
done <"$work/results.txt"
echo "(ratios are each tool's figure divided by the engine's default; above 1 means the engine is faster or smaller)"
echo "outputs of the default and --jobs 1 byte-identical: $same"
echo "cores: $(nproc), load before the runs: $load"
