#!/usr/bin/env bash
# Times bitloom-cli end to end on one-bit BMP noise pictures, side by side in one run with the
# plain C reference `anchor` and ImageMagick's `convert in.bmp out.xbm`:
#
#   bitloom-cli --image in.bmp --no-comment -o out.h      against   anchor bmp2hexchunk in.bmp out.h
#   bitloom-cli --image in.bmp --lang binary -o out.bin   against   anchor bmp2bin in.bmp out.bin
#   convert in.bmp out.xbm
#
# Each figure is a whole process: start-up, reading and decoding the picture, the text, writing
# the file. Prints the median wall time and the median peak resident memory (/usr/bin/time %M) of
# each, the ratios, and the aims: bitloom-cli within 1.5x anchor's time below 4096 x 4096 and 1.1x
# from there up, and its peak memory at most the one-bit plane of the picture plus 20 MiB. A first
# line, bitloom-cli on a 32 x 16 picture, shows what start-up alone costs (Qt Core's libraries,
# whatever the picture).
#
# Before timing it checks that our array holds the same bits as anchor's packed rows (both
# 1 = dark). The pictures' palette has black as entry 0, so a copy that ignored the palette
# would fail.
#
# Usage: bench/compare_cli.sh [BUILD_DIR]    (default: build-bench beside this folder)
# Environment: RUNS (timed runs of bitloom-cli and anchor, default 7), SIZES (square sides or WxH,
#              default "128x64 1024 4096 16384"), CONVERT_RUNS (timed runs of convert, default 3 up to 4096 pixels a
#              side and 1 above, where one run takes minutes; 0 leaves it out), TMPDIR (where the files go;
#              about 0.5 GB at 16384).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${RUNS:-7}
sizes=${SIZES:-"128x64 1024 4096 16384"}
cli=$build/src/bitloom-cli
noise_bmp=$build/bench/bitloom-noise-bmp
# ImageMagick's own program, not a wrapper that may stand in front of it on the PATH.
convert=/usr/bin/convert
[[ -x $convert ]] || convert=$(command -v convert || true)

me=compare_cli
# shellcheck source=bench/lib.sh
source "$root/bench/lib.sh"
need_programs "$cli" "$noise_bmp" "$anchor"
need_commands xxd /usr/bin/time
[[ -n $convert ]] || { echo "$me: ImageMagick's convert is missing (scripts/install-deps.sh --bench)" >&2; exit 1; }
make_tmp

# The array of our text as bytes: the numbers between the line "{" and "};".
decode_ours() {
  sed -n '/^{\r\{0,1\}$/,$p' "$1" | tr -dc '0-9A-Fx,' | tr ',' '\n' | sed 's/^0x//' | xxd -r -p
}

# Debian's ImageMagick policy refuses pictures wider or taller than 16000 pixels and keeps the
# pixel cache of anything above 128 Mpixel on disk (1 GiB at most). This policy, read on top of
# the system's (`convert -list resource` shows it applied), lifts those limits so that convert
# reads 16384 x 16384 at all. It is slow there: on a 2-core virtual machine a single run went on
# for more than 2.5 minutes; CONVERT_RUNS=0 leaves convert out.
mkdir "$tmp/magick"
cat >"$tmp/magick/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="width" value="32KP"/>
  <policy domain="resource" name="height" value="32KP"/>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="8GiB"/>
</policymap>
POLICY

tools=(cli anchor clibin anchorbin convert)
declare -A label=([cli]="bitloom-cli --image --no-comment -o" [anchor]="anchor bmp2hexchunk"
  [clibin]="bitloom-cli --image --lang binary -o" [anchorbin]="anchor bmp2bin"
  [convert]="convert in.bmp out.xbm")
verdicts=()
notes=()

printf '%-13s %-38s %5s %10s %10s %12s\n' picture tool runs "wall s" "max RSS MB" "time / ours"

# What a run costs whatever the picture: Qt's start-up, the libraries, a 32 x 16 picture.
"$noise_bmp" 32 16 "$tmp/in.bmp"
for round in $(seq 0 "$runs"); do
  run startup "$cli" --image in.bmp --no-comment -o out.h
  [[ $round == 0 ]] && rm -f "$tmp/startup.times"
done
startup_kb=$(median "$tmp/startup.times" 2)
printf '%-13s %-38s %5s %10.3f %10.1f %12s\n' 32x16 "bitloom-cli (start-up)" "$runs" \
  "$(awk -v u="$(median "$tmp/startup.times" 1)" 'BEGIN { print u / 1e6 }')" \
  "$(awk -v k="$startup_kb" 'BEGIN { print k / 1024 }')" ""
rm -f "$tmp"/in.bmp "$tmp"/out.h
for size in $sizes; do
  width=${size%x*}
  height=${size#*x}
  side=${width}x${height}
  "$noise_bmp" "$width" "$height" "$tmp/in.bmp"
  bits_mib=$(awk -v w="$width" -v h="$height" 'BEGIN { printf "%.3f", h * int((w + 7) / 8) / 1048576 }')
  # Below 4096 x 4096 a run is mostly start-up; from there up mostly work.
  time_aim=$(awk -v w="$width" -v h="$height" 'BEGIN { print (w * h >= 4096 * 4096) ? 1.1 : 1.5 }')

  # Same bits as the reference: anchor's packed rows against the array in our text.
  "$anchor" bmp2bin "$tmp/in.bmp" "$tmp/anchor.bin"
  "$cli" --image "$tmp/in.bmp" --no-comment -o "$tmp/out.h"
  bytes=$(stat -c %s "$tmp/anchor.bin")
  grep -q "image_code\[$bytes\]=" "$tmp/out.h" || { echo "compare_cli: wrong element count in our text at $side" >&2; exit 1; }
  decode_ours "$tmp/out.h" | cmp -s - "$tmp/anchor.bin" ||
    { echo "compare_cli: our array differs from anchor's bits at $side" >&2; exit 1; }
  notes+=("$side: our array holds exactly anchor's $bytes bytes (1 = dark)")
  rm -f "$tmp/anchor.bin" "$tmp"/*.times

  convert_runs=${CONVERT_RUNS:-$((width > 4096 ? 1 : 3))}
  # One untimed round of the fast tools warms the page cache; then the tools take turns so that
  # they share whatever else the machine is doing. convert runs only in its first rounds.
  for round in $(seq 0 "$runs"); do
    run cli "$cli" --image in.bmp --no-comment -o out.h
    run anchor "$anchor" bmp2hexchunk in.bmp out_anchor.h
    run clibin "$cli" --image in.bmp --lang binary -o out.bin
    run anchorbin "$anchor" bmp2bin in.bmp out_anchor.bin
    if [[ $round == 0 ]]; then
      rm -f "$tmp"/*.times
    elif ((round <= convert_runs)); then
      run convert env MAGICK_CONFIGURE_PATH="$tmp/magick" "$convert" in.bmp out.xbm
    fi
  done

  for tool in "${tools[@]}"; do
    [[ -s $tmp/$tool.times ]] || continue
    # Each anchor row against the bitloom-cli row of the same output.
    ours=cli
    [[ $tool == *bin ]] && ours=clibin
    ours_us=$(median "$tmp/$ours.times" 1)
    us=$(median "$tmp/$tool.times" 1)
    kb=$(median "$tmp/$tool.times" 2)
    n=$(wc -l <"$tmp/$tool.times")
    ratio=$(awk -v t="$us" -v o="$ours_us" 'BEGIN { printf "%.2f", t / o }')
    printf '%-13s %-38s %5s %10.3f %10.1f %12s\n' "$side" "${label[$tool]}" "$n" \
      "$(awk -v u="$us" 'BEGIN { print u / 1e6 }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$ratio"
    case $tool in
    cli)
      peak_mib=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
      verdicts+=("$side: bitloom-cli's peak is $peak_mib MiB, the picture's one-bit plane $bits_mib MiB (aim: at most the plane plus 20 MiB) $(
        awk -v k="$kb" -v b="$bits_mib" 'BEGIN { print (k / 1024 <= b + 20) ? "met" : "MISSED" }')")
      ;;
    anchor | anchorbin)
      verdicts+=("$side: ${label[$ours]} takes $(awk -v r="$ratio" 'BEGIN { printf "%.2f", 1 / r }')x ${label[$tool]}'s time (aim: at most $time_aim) $(
        awk -v r="$ratio" -v a="$time_aim" 'BEGIN { print (1 / r <= a) ? "met" : "MISSED" }')")
      ;;
    esac
  done
  rm -f "$tmp"/in.bmp "$tmp"/out*
done
echo
echo "time / ours: the tool's median wall time over bitloom-cli's for the same output (above 1: we are faster)."
printf '%s\n' "${notes[@]}" "${verdicts[@]}"
echo "Median of $runs runs after one warm-up round (convert: the runs column); max RSS is the median of /usr/bin/time's %M."
