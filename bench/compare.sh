#!/usr/bin/env bash
# Times our array text against two other formatters on the same packed noise pictures, side by
# side in one run: bitloom-hexgen (C hex, no comments, by rows), `xxd -i`, and the plain C
# reference `anchor hexchunk`. Prints the median wall time and the peak resident memory of each,
# and the ratios we aim at: xxd -i at least 3x our time, ours within 2x of anchor's.
#
# Usage: bench/compare.sh [BUILD_DIR]        (default: build-bench beside this folder)
# Environment: RUNS (timed runs per tool, default 5), SIZES (square sides, default "4096 16384"),
#              TMPDIR (where the pictures and texts go; about 0.6 GB at 16384).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${RUNS:-5}
sizes=${SIZES:-"4096 16384"}
hexgen=$build/bench/bitloom-hexgen
noise=$build/bench/bitloom-noise
me=compare
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
need_programs "$hexgen" "$noise" "$anchor"
need_commands xxd /usr/bin/time
make_tmp

tools=(ours ours_string xxd anchor)
declare -A label=([ours]="bitloom-hexgen (streamed to the file)" [ours_string]="bitloom-hexgen --sink=string"
  [xxd]="xxd -i" [anchor]="anchor hexchunk")
verdicts=()

printf '%-13s %-40s %10s %10s %10s\n' picture tool "wall s" "max RSS MB" "ratio"
for side in $sizes; do
  # xxd names the array after its input: run every tool on a bare name from the picture's folder.
  "$noise" "$side" "$side" "$tmp/in.bin"
  bytes=$(stat -c %s "$tmp/in.bin")

  # Our text holds the same bytes: decode it and compare (at the first size only: it is slow).
  (cd "$tmp" && "$hexgen" in.bin "$side" "$side" out)
  head -n 1 "$tmp/out" | grep -q "\[$bytes\]=" || { echo "compare: wrong element count in our text" >&2; exit 1; }
  if [[ $side == "${sizes%% *}" ]]; then
    tail -n +3 "$tmp/out" | tr -dc '0-9A-Fx' | sed 's/0x//g' | xxd -r -p | cmp -s - "$tmp/in.bin" ||
      { echo "compare: our text does not hold the picture's bytes" >&2; exit 1; }
  fi

  rm -f "$tmp"/*.times
  # One untimed round warms the page cache; then the tools take turns so that they share
  # whatever else the machine is doing.
  for round in $(seq 0 "$runs"); do
    for tool in "${tools[@]}"; do
      case $tool in
      ours) cmd=("$hexgen" in.bin "$side" "$side" out) ;;
      ours_string) cmd=("$hexgen" --sink=string in.bin "$side" "$side" out) ;;
      xxd) cmd=(xxd -i in.bin out) ;;
      anchor) cmd=("$anchor" hexchunk in.bin out) ;;
      esac
      run "$tool" "${cmd[@]}"
    done
    [[ $round == 0 ]] && rm -f "$tmp"/*.times
  done

  ours_ms=$(median "$tmp/ours.times" 1)
  for tool in "${tools[@]}"; do
    ms=$(median "$tmp/$tool.times" 1)
    kb=$(median "$tmp/$tool.times" 2)
    case $tool in
    ours) ratio="1.00" ;;
    *) ratio=$(awk -v t="$ms" -v o="$ours_ms" 'BEGIN { printf "%.2f", t / o }') ;;
    esac
    printf '%-13s %-40s %10.3f %10.1f %10s\n' "${side}x${side}" "${label[$tool]}" \
      "$(awk -v m="$ms" 'BEGIN { print m / 1e6 }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$ratio"
    case $tool in
    xxd) verdicts+=("${side}x${side}: xxd -i takes ${ratio}x our time (aim: at least 3) $(
      awk -v r="$ratio" 'BEGIN { print (r >= 3) ? "met" : "MISSED" }')") ;;
    anchor) verdicts+=("${side}x${side}: we take $(awk -v r="$ratio" 'BEGIN { printf "%.2f", 1 / r }')x anchor's time (aim: at most 2) $(
      awk -v r="$ratio" 'BEGIN { print (r >= 0.5) ? "met" : "MISSED" }')") ;;
    esac
  done
  rm -f "$tmp/in.bin" "$tmp/out"
done
echo
echo "ratio: the tool's median wall time over ours (above 1: we are faster)."
printf '%s\n' "${verdicts[@]}"
echo "Median of $runs runs after one warm-up round; max RSS is the median of /usr/bin/time's %M."
