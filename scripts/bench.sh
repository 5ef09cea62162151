#!/usr/bin/env bash
# Installs what the benchmarks need, builds them into build-bench/ (Release) and runs them: the
# Google benchmarks of the core, then bench/compare.sh against xxd -i and the C reference, and
# bench/compare_cli.sh (bitloom-cli end to end against the C reference and ImageMagick) and
# bench/compare_import.sh (the picture import alone against the C reference).
# Extra arguments go to the Google benchmark programs (e.g. --benchmark_filter=codefile).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench

"$root/scripts/install-deps.sh" --bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBITLOOM_BUILD_BENCH=ON -DBITLOOM_BUILD_TESTS=OFF >/dev/null
# Only what the benchmarks run (and the libraries it links): the machine has few cores.
cmake --build "$build" -j"$(nproc)" --target bitloom-bench

mapfile -t programs <"$build/bench/programs.txt"
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
echo "== bench/compare.sh"
"$root/bench/compare.sh" "$build"
echo "== bench/compare_cli.sh"
"$root/bench/compare_cli.sh" "$build"
echo "== bench/compare_import.sh"
"$root/bench/compare_import.sh" "$build"
echo "== bench/compare_prepare.sh"
"$root/bench/compare_prepare.sh" "$build"
