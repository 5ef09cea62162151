#!/usr/bin/env bash
# Times the picture import alone on BMP noise pictures at 1 and 24 bits per pixel, side by side in
# one run with the plain C reference `anchor bmp2bin`; both read the file and write its packed
# rows (1 = ink):
#
#   bitloom-import in.bmp out.bin      (the core's readPictureFile, as the window and bitloom-cli)
#   anchor bmp2bin in.bmp out.bin
#
# Prints the median wall time and median peak resident memory (/usr/bin/time %M) of each and the
# aims: at most 3x anchor's time, and peak memory at most twice the picture's one-bit size above
# what a 32 x 16 picture costs (the program and its libraries). Before timing it checks that both
# write the same bytes.
#
# Usage: bench/compare_import.sh [BUILD_DIR]    (default: build-bench beside this folder)
# Environment: RUNS (default 5), SIZES (default "4096 16384"), DEPTHS (default "1 24"), TMPDIR
#              (the 24-bit picture at 16384 is 0.8 GB).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${RUNS:-5}
sizes=${SIZES:-"4096 16384"}
depths=${DEPTHS:-"1 24"}
import=$build/bench/bitloom-import
noise_bmp=$build/bench/bitloom-noise-bmp

me=compare_import
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
need_programs "$import" "$noise_bmp"
need_commands /usr/bin/time cc cmp
build_anchor
make_tmp

verdicts=()
printf '%-11s %4s %-22s %5s %9s %11s %12s\n' picture bits tool runs "wall s" "max RSS MB" "time / ours"

"$noise_bmp" 32 16 "$tmp/in.bmp"
for round in $(seq 0 "$runs"); do
  run startup "$import" in.bmp out.bin
  [[ $round == 0 ]] && rm -f "$tmp/startup.times"
done
startup_kb=$(median "$tmp/startup.times" 2)
printf '%-11s %4s %-22s %5s %9.3f %11.1f\n' 32x16 1 "bitloom-import" "$runs" \
  "$(awk -v u="$(median "$tmp/startup.times" 1)" 'BEGIN { print u / 1e6 }')" \
  "$(awk -v k="$startup_kb" 'BEGIN { print k / 1024 }')"

for side in $sizes; do
  for bits in $depths; do
    rm -f "$tmp"/*.times "$tmp"/in.bmp "$tmp"/out*
    "$noise_bmp" "$side" "$side" "$tmp/in.bmp" "$bits"
    bits_mib=$(awk -v s="$side" 'BEGIN { printf "%.1f", s * int((s + 7) / 8) / 1048576 }')
    "$anchor" bmp2bin "$tmp/in.bmp" "$tmp/out_anchor.bin"
    "$import" "$tmp/in.bmp" "$tmp/out.bin"
    cmp -s "$tmp/out.bin" "$tmp/out_anchor.bin" ||
      { echo "$me: our rows differ from anchor's at $side, $bits bits" >&2; exit 1; }
    for round in $(seq 0 "$runs"); do
      run ours "$import" in.bmp out.bin
      run anchor "$anchor" bmp2bin in.bmp out_anchor.bin
      [[ $round == 0 ]] && rm -f "$tmp"/*.times
    done
    ours_us=$(median "$tmp/ours.times" 1)
    ours_kb=$(median "$tmp/ours.times" 2)
    anchor_us=$(median "$tmp/anchor.times" 1)
    for tool in ours anchor; do
      us=$(median "$tmp/$tool.times" 1)
      kb=$(median "$tmp/$tool.times" 2)
      printf '%-11s %4s %-22s %5s %9.3f %11.1f %12s\n' "${side}x${side}" "$bits" \
        "$([[ $tool == ours ]] && echo bitloom-import || echo "anchor bmp2bin")" "$runs" \
        "$(awk -v u="$us" 'BEGIN { print u / 1e6 }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
        "$(awk -v t="$us" -v o="$ours_us" 'BEGIN { printf "%.2f", t / o }')"
    done
    verdicts+=("${side}x${side}, $bits bits: $(awk -v o="$ours_us" -v a="$anchor_us" 'BEGIN { printf "%.2f", o / a }')x anchor's time (aim: at most 3) $(
      awk -v o="$ours_us" -v a="$anchor_us" 'BEGIN { print (o <= 3 * a) ? "met" : "MISSED" }'); $(
      awk -v k="$ours_kb" -v s="$startup_kb" -v b="$bits_mib" 'BEGIN { printf "%.2f", (k - s) / 1024 / b }')x the one-bit size of $bits_mib MiB above start-up (aim: at most 2) $(
      awk -v k="$ours_kb" -v s="$startup_kb" -v b="$bits_mib" 'BEGIN { print ((k - s) / 1024 <= 2 * b) ? "met" : "MISSED" }')")
  done
done
rm -f "$tmp"/in.bmp "$tmp"/out*
echo
echo "time / ours: the tool's median wall time over ours (above 1: we are faster)."
printf '%s\n' "${verdicts[@]}"
echo "Median of $runs runs after one warm-up round; max RSS is the median of /usr/bin/time's %M."
