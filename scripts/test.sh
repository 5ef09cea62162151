#!/usr/bin/env bash
# The whole check, as CI runs it (installing what is missing):
#   1. the formatting of every source file against .clang-format;
#   2. a build with the tests and the whole suite;
#   3. a second build under AddressSanitizer and UndefinedBehaviorSanitizer with the standard
#      library's assertions (build-sanitize/, or $BITLOOM_SANITIZE_BUILD_DIR) and the suite again.
# BITLOOM_SANITIZE=0 skips the third step, for a quick local run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# CI holds the build to zero warnings.
werror=OFF
[[ -n "${CI:-}" ]] && werror=ON

echo "== formatting"
# Test fixtures and fuzz inputs are other tools' files, kept byte for byte as those tools wrote them.
mapfile -t sources < <(cd "$root" && find src tests bench tools fuzz \( -path tests/data -o -path 'fuzz/corpus*' \
  -o -path fuzz/artifacts \) -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
(cd "$root" && clang-format --dry-run --Werror "${sources[@]}")

suite() {
  local build=$1
  shift
  BITLOOM_BUILD_DIR=$build "$root/scripts/build.sh" -DBITLOOM_BUILD_TESTS=ON "$@"
  (cd "$build" && ctest --output-on-failure -j"$(nproc)")
}

echo "== tests"
suite "${BITLOOM_BUILD_DIR:-$root/build}" -DBITLOOM_SANITIZE=OFF -DBITLOOM_WERROR=$werror
if [[ "${BITLOOM_SANITIZE:-1}" != 0 ]]; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  # The warnings are held to zero by the build above. GCC's instrumented build warns of array
  # bounds it can no longer prove (Qt's shared empty byte array, for one), so it doesn't fail on them.
  suite "${BITLOOM_SANITIZE_BUILD_DIR:-$root/build-sanitize}" -DBITLOOM_SANITIZE=ON -DBITLOOM_WERROR=OFF
fi
