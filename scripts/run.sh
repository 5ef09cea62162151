#!/usr/bin/env bash
# Builds Bitloom (installing what is missing) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${BITLOOM_BUILD_DIR:-$root/build}/src/bitloom" "$@"
