#!/usr/bin/env bash
# Builds Bitloom with its tests (installing what is missing) and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export BITLOOM_BUILD_DIR=${BITLOOM_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" -DBITLOOM_BUILD_TESTS=ON
cd "$BITLOOM_BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
