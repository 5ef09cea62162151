#!/usr/bin/env bash
# Times picture preparation end to end: a 4000 x 3000 JPEG photo made into a 128 x 64 matrix with
# Floyd-Steinberg dithering, by bitloom-cli and by ImageMagick in the same run:
#
#   bitloom-cli --image photo.jpg --fit 128x64 --dither fs -o out.h
#   convert photo.jpg -resize 128x64 -dither FloydSteinberg -monochrome out.pbm
#
# Each figure is a whole process: start-up, decoding, scaling, dithering, writing the file. Prints
# the median wall time, CPU time (user + system: what the process itself used, apart from waiting
# on a busy machine) and peak resident memory (/usr/bin/time %M) of each, the ratio, and the
# aims: bitloom-cli under 150 ms and within 2x of convert's time, and its memory above start-up
# no more than the decoded picture (4000 x 3000 at 4 bytes a pixel, 45.8 MiB). A first line,
# bitloom-cli on a 32 x 16 JPEG, shows what start-up alone costs.
#
# The photo is ImageMagick's plasma fractal, blurred, at quality 90: a picture of smooth tones
# and detail like a photograph's, the same in every run.
#
# Usage: bench/compare_prepare.sh [BUILD_DIR]    (default: build-bench beside this folder)
# Environment: RUNS (timed runs of each, default 7), TMPDIR (where the files go).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${RUNS:-7}
cli=$build/src/bitloom-cli
# ImageMagick's own program, not a wrapper that may stand in front of it on the PATH.
convert=/usr/bin/convert
[[ -x $convert ]] || convert=$(command -v convert || true)

me=compare_prepare
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
need_programs "$cli"
need_commands /usr/bin/time
[[ -n $convert ]] || { echo "$me: ImageMagick's convert is missing (scripts/install-deps.sh --bench)" >&2; exit 1; }
make_tmp

# timed NAME CMD...: one run inside $tmp; appends "µs kB cpu-µs" to $tmp/NAME.times.
timed() {
  local name=$1
  shift
  local t0 t1
  t0=$(date +%s%N)
  (cd "$tmp" && /usr/bin/time -f '%M %U %S' -o "$tmp/rss" "$@" >/dev/null)
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000)) $(tail -n 1 "$tmp/rss" | awk '{ printf "%d %d", $1, ($2 + $3) * 1e6 }')" >>"$tmp/$name.times"
}

"$convert" -size 4000x3000 -seed 5 plasma:fractal -blur 0x2 -quality 90 "$tmp/photo.jpg"
"$convert" -size 32x16 -seed 5 plasma:fractal -quality 90 "$tmp/small.jpg"

# The output is the fitted picture in a 128 x 64 matrix.
"$cli" --image "$tmp/photo.jpg" --fit 128x64 --dither fs -o "$tmp/out.h"
grep -q 'image_width = 128;' "$tmp/out.h" && grep -q 'image_height = 64;' "$tmp/out.h" ||
  { echo "$me: the matrix is not 128 x 64" >&2; exit 1; }

printf '%-58s %5s %8s %8s %10s %12s\n' tool runs "wall s" "CPU s" "max RSS MB" "time / ours"
for round in $(seq 0 "$runs"); do
  timed startup "$cli" --image small.jpg --fit 128x64 --dither fs -o out.h
  timed cli "$cli" --image photo.jpg --fit 128x64 --dither fs -o out.h
  timed convert "$convert" photo.jpg -resize 128x64 -dither FloydSteinberg -monochrome out.pbm
  [[ $round == 0 ]] && rm -f "$tmp"/*.times # a warm-up round for the page cache
done

ours_us=$(median "$tmp/cli.times" 1)
startup_kb=$(median "$tmp/startup.times" 2)
declare -A label=([startup]="bitloom-cli, a 32 x 16 JPEG (start-up)"
  [cli]="bitloom-cli --fit 128x64 --dither fs"
  [convert]="convert -resize 128x64 -dither FloydSteinberg -monochrome")
for tool in startup cli convert; do
  us=$(median "$tmp/$tool.times" 1)
  kb=$(median "$tmp/$tool.times" 2)
  ratio=$(awk -v t="$us" -v o="$ours_us" 'BEGIN { printf "%.2f", t / o }')
  cpu=$(median "$tmp/$tool.times" 3)
  printf '%-58s %5s %8.3f %8.3f %10.1f %12s\n' "${label[$tool]}" "$runs" \
    "$(awk -v u="$us" 'BEGIN { print u / 1e6 }')" "$(awk -v u="$cpu" 'BEGIN { print u / 1e6 }')" \
    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$ratio"
done
cli_kb=$(median "$tmp/cli.times" 2)
convert_us=$(median "$tmp/convert.times" 1)
echo
echo "time / ours: the tool's median wall time over bitloom-cli's (above 1: we are faster)."
echo "bitloom-cli: $(awk -v u="$ours_us" 'BEGIN { printf "%.0f", u / 1000 }') ms (aim: under 150) $(
  awk -v u="$ours_us" 'BEGIN { print (u < 150000) ? "met" : "MISSED" }')"
echo "bitloom-cli: $(awk -v u="$ours_us" -v c="$convert_us" 'BEGIN { printf "%.2f", u / c }')x convert's time (aim: at most 2) $(
  awk -v u="$ours_us" -v c="$convert_us" 'BEGIN { print (u <= 2 * c) ? "met" : "MISSED" }')"
echo "bitloom-cli: $(awk -v k="$cli_kb" -v s="$startup_kb" 'BEGIN { printf "%.1f", (k - s) / 1024 }') MiB above start-up (aim: at most the decoded picture, 45.8 MiB) $(
  awk -v k="$cli_kb" -v s="$startup_kb" 'BEGIN { print ((k - s) / 1024 <= 45.8) ? "met" : "MISSED" }')"
echo "Median of $runs runs after one warm-up round, the tools taking turns; load average: $(cut -d' ' -f1-3 /proc/loadavg)."
