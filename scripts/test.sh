#!/usr/bin/env bash
# Builds Bitloom with its tests (installing what is missing) and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export BITLOOM_BUILD_DIR=${BITLOOM_BUILD_DIR:-$root/build}
# CI holds the build to zero warnings.
werror=OFF
[[ -n "${CI:-}" ]] && werror=ON
"$root/scripts/build.sh" -DBITLOOM_BUILD_TESTS=ON -DBITLOOM_WERROR=$werror
cd "$BITLOOM_BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
