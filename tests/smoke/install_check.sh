#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the programs, the desktop entry (valid, naming the
# installed program and icon) and the program's icon in every hicolor size.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_check: $*"; exit 1; }
[[ -x $prefix/bin/bitloom ]] || fail "no bin/bitloom"
entry=$prefix/share/applications/bitloom.desktop
[[ -f $entry ]] || fail "no desktop entry"
grep -qx 'Exec=bitloom' "$entry" || fail "the entry does not start bitloom"
grep -qx 'Icon=bitloom' "$entry" || fail "the entry does not name the icon"
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/bitloom.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  # The PNG header's width and height (bytes 17-24) must match the folder.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
  [[ $dims == "$size $size" ]] || fail "${size}x${size}/apps/bitloom.png is $dims"
done
[[ -f $prefix/share/icons/hicolor/scalable/apps/bitloom.svg ]] || fail "no scalable icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
else
  echo "install_check: desktop-file-validate not installed (desktop-file-utils); entry not validated"
fi
echo "install_check: installed entry and icons are in place"
