#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build tree, unpacked into a
# scratch root, every program in it finding its libraries, its manual page and completion
# covering every option, and one conversion by the unpacked bitloom-cli giving what the build's
# own gives. Usage: package_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package_check: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps ldd; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/bitloom_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no bitloom_*.deb made"
deb=${debs[0]}

# Dependencies by Debian package name.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/bitloom usr/bin/bitloom-cli usr/lib/bitloom/libbitloom-cli-qt.so usr/share/applications/bitloom.desktop \
  usr/share/icons/hicolor/256x256/apps/bitloom.png usr/share/icons/hicolor/scalable/apps/bitloom.svg \
  usr/share/man/man1/bitloom-cli.1.gz usr/share/bash-completion/completions/bitloom-cli; do
  [[ -f $root/$file ]] || fail "the package has no /$file"
done

# Every program finds every library it needs.
while IFS= read -r -d '' program; do
  if [[ $(head -c4 "$program" | tail -c3) == ELF ]]; then
    missing=$(ldd "$program" | grep 'not found' || true)
    [[ -z $missing ]] || fail "${program#"$root"} lacks: $missing"
  fi
done < <(find "$root" -type f -perm -u+x -print0)

# The manual page reads, and it and the completion name every option --help names.
man -l "$root/usr/share/man/man1/bitloom-cli.1.gz" >/dev/null 2>"$work/man.err" ||
  fail "the manual page does not read: $(cat "$work/man.err")"
page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/bitloom-cli.1.gz" 2>/dev/null)
completion=$root/usr/share/bash-completion/completions/bitloom-cli
bash -c "source '$completion' && complete -p bitloom-cli" >/dev/null || fail "the completion does not load"
for option in $("$root/usr/bin/bitloom-cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$page" || fail "the manual page lacks $option"
  grep -q -- "$option\b" "$completion" || fail "the completion lacks $option"
done

# One conversion with the unpacked program, byte for byte the build's.
export SOURCE_DATE_EPOCH=1741528800
"$root/usr/bin/bitloom-cli" --text Hi --layout pages -o "$work/packaged.h"
"$build/src/bitloom-cli" --text Hi --layout pages -o "$work/built.h"
cmp -s "$work/packaged.h" "$work/built.h" || fail "the unpacked bitloom-cli writes other bytes than the build's"
grep -q 'image_code' "$work/packaged.h" || fail "the unpacked bitloom-cli wrote no array"
echo "package_check: $(basename "$deb") installs, finds its libraries and converts"
