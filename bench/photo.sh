# Sourced by the benchmarks. photo_pixels WORK W H I OUT: the pixels of photo-like picture number
# I, W x H, as an 8-bit RGB vips file OUT (scratch files in WORK). Smooth colour fields plus fine
# texture: compresses and resamples like a photograph.
photo_pixels() {
    local work=$1 w=$2 h=$3 i=$4 out=$5
    vips perlin "$work/r.v" "$w" "$h" --cell-size $((200 + i)) --seed "$i"
    vips perlin "$work/g.v" "$w" "$h" --cell-size $((320 + i)) --seed $((i + 100))
    vips perlin "$work/b.v" "$w" "$h" --cell-size $((450 + i)) --seed $((i + 200))
    vips gaussnoise "$work/n.v" "$w" "$h" --sigma 6
    vips bandjoin "$work/r.v $work/g.v $work/b.v" "$work/rgb.v"
    vips linear "$work/rgb.v" "$work/lin.v" "110 100 90" "128 120 110"
    vips add "$work/lin.v" "$work/n.v" "$work/sum.v"
    vips cast "$work/sum.v" "$out" uchar
    rm -f "$work/r.v" "$work/g.v" "$work/b.v" "$work/n.v" "$work/rgb.v" "$work/lin.v" "$work/sum.v"
}
