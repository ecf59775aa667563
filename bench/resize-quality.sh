#!/usr/bin/env bash
# Resize quality: the engine, vipsthumbnail and ImageMagick shrink the same photo-like JPEGs to
# 25 % and to fit 800 x 800; each result is measured against a reference made by a Lanczos-3
# kernel over its full support in linear light from the full-size picture. Prints PSNR (dB) and
# SSIM per image and job, and the means per tool; higher is closer to the reference. Also times
# the engine against vipsthumbnail on the same jobs. Not part of CI.
#   bash bench/resize-quality.sh [COUNT] [WIDTHxHEIGHT]      (default 4 4000x3000)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-4}
size=${2:-4000x3000}
w=${size%x*}
h=${size#*x}

if [ -d build ]; then cmake --build build -j4 >/dev/null; else bash scripts/build.sh >/dev/null; fi
runner=build/bench/vantrell-run
quality=build/bench/vantrell-quality
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

echo "making $count photo-like ${w}x${h} JPEGs..."
for i in $(seq 1 "$count"); do
    "$quality" make "$work/src/photo_$i.jpg" "$w" "$h" "$i"
done

# The two jobs: name, target width and height, the engine's settings, vipsthumbnail's size,
# ImageMagick's geometry.
qw=$((w / 4))
qh=$((h / 4))
if [ "$w" -ge "$h" ]; then fw=800; fh=$((800 * h / w)); else fh=800; fw=$((800 * w / h)); fi
jobs=(
    "25% $qw $qh encodeResolution=1,encodeUnit=1,encoderencodeWidth=25 ${qw}x ${qw}x"
    "800px $fw $fh encodeResolution=3,encodeUnit=0,encoderencodeWidth=800,encoderencodeHeight=800 800x800 800x800"
)

: >"$work/scores.txt"
: >"$work/times.txt"
for job in "${jobs[@]}"; do
    read -r name tw th settings vsize igeom <<<"$job"
    sets=()
    IFS=, read -ra pairs <<<"$settings"
    for p in "${pairs[@]}"; do sets+=(--set "$p"); done
    for tool in vantrell vipsthumbnail imagemagick; do mkdir -p "$work/$name/$tool"; done
    start=$(date +%s.%N)
    "$runner" --set encodeFormat=2 --set encodeScaleProportioneel=1 "${sets[@]}" \
        --out "$work/$name/vantrell" "$work/src" >/dev/null
    mid=$(date +%s.%N)
    for f in "$work"/src/*.jpg; do
        vipsthumbnail "$f" --size "$vsize" -o "$work/$name/vipsthumbnail/%s.png"
    done
    end=$(date +%s.%N)
    awk -v n="$name" -v a="$start" -v b="$mid" -v c="$end" 'BEGIN { print n, b - a, c - b }' >>"$work/times.txt"
    for f in "$work"/src/*.jpg; do
        base=$(basename "$f" .jpg)
        convert "$f" -resize "$igeom" "$work/$name/imagemagick/$base.png"
        "$quality" reference "$f" "$work/$name/ref_$base.png" "$tw" "$th"
        for tool in vantrell vipsthumbnail imagemagick; do
            read -r psnr ssim < <("$quality" compare "$work/$name/ref_$base.png" "$work/$name/$tool/$base.png")
            echo "$name $base $tool $psnr $ssim" >>"$work/scores.txt"
        done
    done
done

echo
printf "%-6s %-9s %-14s %9s %8s\n" job image tool "PSNR dB" SSIM
sort -k1,1 -k2,2 -k3,3 "$work/scores.txt" | awk '{ printf "%-6s %-9s %-14s %9.2f %8.4f\n", $1, $2, $3, $4, $5 }'
echo
echo "means per job and tool:"
awk '{ k = $1 " " $3; p[k] += $4; s[k] += $5; n[k]++ }
     END { for (k in p) printf "%-22s %9.2f %8.4f\n", k, p[k] / n[k], s[k] / n[k] }' "$work/scores.txt" | sort
echo
echo "wall time for the batch (s), engine vs vipsthumbnail:"
awk '{ printf "%-6s vantrell %6.2f   vipsthumbnail %6.2f\n", $1, $2, $3 }' "$work/times.txt"
