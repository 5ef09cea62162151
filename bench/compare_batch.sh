#!/usr/bin/env bash
# Times bitloom-cli --batch on many small pictures, side by side in one run with the same pictures
# converted one process each, as a build that calls a converter per picture does:
#
#   bitloom-cli --no-comment --out-dir out --batch p000.bmp ... p199.bmp   (one process, every core)
#   bitloom-cli --image pNNN.bmp --no-comment -o out/pNNN.h                (one process a picture)
#   anchor bmp2hexchunk pNNN.bmp out/pNNN.h                                (one process a picture)
#   the anchor line again under xargs -P (one process a picture, every core)
#
# The pictures are one-bit BMP noise of one size (COUNT of them, default 200 of 128 x 64). Before
# timing it checks that every output of the batch is the single run's, byte for byte. Prints the
# median wall time of each whole line (all pictures), the time a picture, and the ratios. Aim: the
# batch of 200 pictures of 128 x 64 under 0.5 s.
#
# Usage: bench/compare_batch.sh [BUILD_DIR]    (default: build-bench beside this folder)
# Environment: RUNS (timed rounds, default 7), COUNT (pictures, default 200), WIDTH, HEIGHT
#              (default 128, 64), TMPDIR (where the files go).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${RUNS:-7}
count=${COUNT:-200}
width=${WIDTH:-128}
height=${HEIGHT:-64}
cli=$build/src/bitloom-cli
noise_bmp=$build/bench/bitloom-noise-bmp
cores=$(nproc)

me=compare_batch
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
need_programs "$cli" "$noise_bmp" "$anchor"
need_commands /usr/bin/time xargs
make_tmp

export SOURCE_DATE_EPOCH=0
"$noise_bmp" "$width" "$height" "$tmp/noise.bmp"
pictures=()
for i in $(seq -f %03g 0 $((count - 1))); do
  cp "$tmp/noise.bmp" "$tmp/p$i.bmp"
  pictures+=("p$i.bmp")
done
rm "$tmp/noise.bmp"
mkdir "$tmp/out"

# The batch's outputs are the single runs' (each array named after its picture).
(cd "$tmp" && "$cli" --no-comment --out-dir out --batch "${pictures[@]}")
for picture in "${pictures[@]}"; do
  name=${picture%.bmp}
  (cd "$tmp" && "$cli" --image "$picture" --no-comment --name "$name" -o single.h)
  cmp -s "$tmp/single.h" "$tmp/out/$name.h" || { echo "$me: the batch's $name.h differs from a single run's" >&2; exit 1; }
done
rm -f "$tmp"/single.h "$tmp"/out/*

singles() {
  local picture
  for picture in "${pictures[@]}"; do
    "$cli" --image "$picture" --no-comment -o "out/${picture%.bmp}.h"
  done
}
anchors() {
  local picture
  for picture in "${pictures[@]}"; do
    "$anchor" bmp2hexchunk "$picture" "out/${picture%.bmp}.h"
  done
}
export -f singles anchors
export cli anchor
pictures_list=$(printf '%s\n' "${pictures[@]}")
export pictures_list

tools=(batch singles anchor anchor_parallel)
declare -A label=([batch]="bitloom-cli --batch (all cores)" [singles]="bitloom-cli --image, one a picture"
  [anchor]="anchor bmp2hexchunk, one a picture" [anchor_parallel]="anchor, one a picture, xargs -P $cores")
for round in $(seq 0 "$runs"); do
  run batch "$cli" --no-comment --out-dir out --batch "${pictures[@]}"
  run singles bash -c 'pictures=($pictures_list); singles'
  run anchor bash -c 'pictures=($pictures_list); anchors'
  run anchor_parallel bash -c 'for p in $pictures_list; do echo "$p out/${p%.bmp}.h"; done | xargs -P '"$cores"' -n 2 "$anchor" bmp2hexchunk'
  [[ $round == 0 ]] && rm -f "$tmp"/*.times
done

printf '%-40s %5s %10s %14s %12s\n' "$count pictures of ${width}x${height}" runs "wall s" "ms a picture" "time / ours"
ours_us=$(median "$tmp/batch.times" 1)
for tool in "${tools[@]}"; do
  us=$(median "$tmp/$tool.times" 1)
  printf '%-40s %5s %10.3f %14.2f %12.2f\n' "${label[$tool]}" "$runs" \
    "$(awk -v u="$us" 'BEGIN { print u / 1e6 }')" "$(awk -v u="$us" -v n="$count" 'BEGIN { print u / 1e3 / n }')" \
    "$(awk -v t="$us" -v o="$ours_us" 'BEGIN { print t / o }')"
done
echo
echo "time / ours: the line's median wall time over the batch's (above 1: the batch is faster)."
echo "Every output of the batch equals the single run's. Median of $runs rounds after one warm-up round, on $cores cores."
awk -v u="$ours_us" -v n="$count" -v w="$width" -v h="$height" 'BEGIN {
  printf "Aim: --batch of 200 pictures of 128 x 64 under 0.5 s: %s\n", (n == 200 && w == 128 && h == 64) ? ((u / 1e6 < 0.5) ? "met" : "MISSED") : "not this size" }'
