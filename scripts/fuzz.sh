#!/usr/bin/env bash
# Fuzzes the picture import: builds fuzz_import with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $BITLOOM_FUZZ_DIR), writes the seed pictures
# into fuzz/corpus/ and runs for SECONDS (default 600). Extra arguments go to libFuzzer.
# FUZZ_TARGET=fuzz_arrays fuzzes reading arrays back instead, seeded into fuzz/corpus-arrays/
# with the array fixtures of the tests.
#   scripts/fuzz.sh                 # ten minutes
#   SECONDS_TO_RUN=3600 scripts/fuzz.sh -jobs=1
#   FUZZ_TARGET=fuzz_arrays SECONDS_TO_RUN=180 scripts/fuzz.sh
# A crash leaves its input as crash-* (or timeout-*, oom-*) in fuzz/artifacts/; replay one with
#   build-fuzz/fuzz/fuzz_import fuzz/artifacts/crash-...
set -euo pipefail
"$(dirname "$0")/install-deps.sh" --fuzz
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BITLOOM_FUZZ_DIR:-$root/build-fuzz}
seconds=${SECONDS_TO_RUN:-600}
cc=${CC_FUZZ:-clang-14}
cxx=${CXX_FUZZ:-clang++-14}
target=${FUZZ_TARGET:-fuzz_import}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DBITLOOM_BUILD_FUZZ=ON -DBITLOOM_BUILD_GUI=OFF -DBITLOOM_BUILD_TESTS=OFF >/dev/null
mkdir -p "$root/fuzz/artifacts"
case $target in
fuzz_import)
  cmake --build "$build" -j"${JOBS:-2}" --target fuzz_import fuzz_make_seeds
  corpus=$root/fuzz/corpus
  mkdir -p "$corpus"
  QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_make_seeds" "$corpus"
  ;;
fuzz_arrays)
  cmake --build "$build" -j"${JOBS:-2}" --target fuzz_arrays
  corpus=$root/fuzz/corpus-arrays
  mkdir -p "$corpus"
  cp "$root"/tests/data/arrays/*.h "$root"/tests/data/arrays/*.xbm "$corpus/"
  # Our own files: each header with an array after it.
  for header in "$root"/tests/data/header_*.txt; do
    name=$(basename "$header" .txt)
    case $name in
    header_c) array=$'const unsigned char image_code[]=\r\n{\r\n\t0x00,0xFF,\t//\t0002\r\n};' ;;
    header_pascal) array=$'const image_code: array[1..2] of byte=\r\n(\r\n\t$00,$FF \t//\t0002\r\n);' ;;
    *) array=$'image_code:\t\'  2 Byte\r\nData &h00,&hFF \t\'\t0002\r\n' ;;
    esac
    { cat "$header"; printf '%s' "$array"; } >"$corpus/$name.txt"
  done
  ;;
*)
  echo "FUZZ_TARGET: $target is not fuzz_import or fuzz_arrays" >&2
  exit 2
  ;;
esac

# Leaks are reported by LeakSanitizer at exit; Qt's plugin caches live until then on purpose.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# -rss_limit_mb: the largest matrix (32767 x 32767, 128 MiB) plus the sanitizers' overhead and
# Qt's decoders on small inputs; an input that needs more is reported as oom-*.
exec "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
  -max_len=65536 -artifact_prefix="$root/fuzz/artifacts/" "$@" "$corpus"
