#!/usr/bin/env bash
# Runners side by side on one generated batch per source format: what reading a format costs,
# and what decoding it in the helper process costs against another build that does not.
# The job: scale to fit 1600x1200, JPEG quality 85, metadata kept. Each runner runs REPEAT times
# per format (alternating); the median wall time, CPU time (user + system, the helpers' included)
# and peak memory of the runner's own process are printed. Not part of CI.
#   bash bench/format-bench.sh [COUNT] [WIDTHxHEIGHT] [FORMATS] [JOBS]
#       defaults: 20 4000x3000 "jpg png tif bmp jp2 psd" 1   (JOBS 0: the runner's default, one per core)
# RUNNERS="name=path name=path" picks the runners (default: this build's as "vantrell").
# REPEAT (default 3) sets the runs per runner and format.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/photo.sh
count=${1:-20}
size=${2:-4000x3000}
formats=${3:-jpg png tif bmp jp2 psd}
jobs=${4:-1}
repeat=${REPEAT:-3}
w=${size%x*}
h=${size#*x}
if [ -z "${RUNNERS:-}" ]; then
    bash scripts/build.sh >/dev/null
    RUNNERS="vantrell=build/bench/vantrell-run"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "making $count photo-like ${w}x${h} pictures..."
mkdir -p "$work/base"
for i in $(seq 1 "$count"); do
    photo_pixels "$work" "$w" "$h" "$i" "$work/base/$(printf %03d "$i").v"
done

job=(--set encodeFormat=1 --set compressionValue=0.85 --set copyEXIF=1
    --set encodeResolution=3 --set encodeUnit=0 --set encodeScaleProportioneel=1
    --set encoderencodeWidth=1600 --set encoderencodeHeight=1200
    --set encodeWidth=1600 --set encodeHeight=1200)
[ "$jobs" != 0 ] && job+=(--jobs "$jobs")

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

printf "%-6s %-14s %10s %10s %12s\n" format runner "wall (s)" "cpu (s)" "peak (MiB)"
for fmt in $formats; do
    rm -rf "$work/src" && mkdir -p "$work/src"
    for v in "$work"/base/*.v; do
        case $fmt in
        jpg) vips jpegsave "$v" "$work/src/$(basename "$v" .v).jpg" --Q 92 --profile srgb ;;
        bmp | psd) vips magicksave "$v" "$work/src/$(basename "$v" .v).$fmt" --format "$fmt" ;;
        *) vips copy "$v" "$work/src/$(basename "$v" .v).$fmt" ;;
        esac
    done
    : >"$work/runs.txt"
    for r in $(seq 1 "$repeat"); do
        for entry in $RUNNERS; do
            name=${entry%%=*}
            rm -rf "$work/out" && mkdir -p "$work/out"
            # -f: wall, CPU of the process and its waited-for children, peak of the process.
            /usr/bin/time -f "%e %U %S %M" -o "$work/t.txt" "${entry#*=}" "${job[@]}" \
                --out "$work/out" "$work/src" >/dev/null 2>"$work/err.txt" || {
                echo "$name failed on $fmt:" >&2
                tail -3 "$work/err.txt" >&2
            }
            outputs=$(find "$work/out" -type f | wc -l)
            [ "$outputs" = "$count" ] || echo "$name wrote $outputs of $count outputs for $fmt" >&2
            read -r wall user sys rss <"$work/t.txt"
            echo "$name $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss" >>"$work/runs.txt"
        done
    done
    for entry in $RUNNERS; do
        name=${entry%%=*}
        wall=$(awk -v n="$name" '$1 == n { print $2 }' "$work/runs.txt" | median)
        cpu=$(awk -v n="$name" '$1 == n { print $3 }' "$work/runs.txt" | median)
        rss=$(awk -v n="$name" '$1 == n { print $4 }' "$work/runs.txt" | median)
        printf "%-6s %-14s %10.2f %10.2f %12.1f\n" "$fmt" "$name" "$wall" "$cpu" "$(awk -v r="$rss" 'BEGIN { print r / 1024 }')"
    done
done
echo "(load average when done: $(cut -d' ' -f1-3 /proc/loadavg))"
