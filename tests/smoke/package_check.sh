#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build tree, unpacked into a
# scratch root, every program in it finding its libraries, its manual page and completion
# covering every option, and one conversion by the unpacked bitloom-cli giving what the build's
# own gives; Debian's package checker, lintian, finds no error in it when it is installed (its
# warnings are shown). Usage: package_check.sh BUILD_DIR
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
  usr/share/man/man1/bitloom-cli.1.gz usr/share/bash-completion/completions/bitloom-cli \
  usr/share/man/man1/bitloom.1.gz usr/share/doc/bitloom/copyright usr/share/doc/bitloom/changelog.gz; do
  [[ -f $root/$file ]] || fail "the package has no /$file"
done

# No maintainer scripts: the private library needs no ldconfig, and nothing else needs a script.
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm triggers; do
  [[ ! -e $work/control/$script ]] || fail "the package has a $script: $(cat "$work/control/$script")"
done

# The copyright file in Debian's machine-readable format; the changelog's latest entry is this
# version's, compressed as Debian does it (no name, no time stamp: the same bytes every build).
head -1 "$root/usr/share/doc/bitloom/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
version=$(dpkg-deb -f "$deb" Version)
top=$(gzip -dc "$root/usr/share/doc/bitloom/changelog.gz" | head -1)
[[ $top == "bitloom ($version) "* ]] || fail "the changelog's latest entry is not for $version: $top"
[[ $(od -An -tx1 -j3 -N5 "$root/usr/share/doc/bitloom/changelog.gz" | tr -d ' ') == 0000000000 ]] ||
  fail "changelog.gz carries a name or a time stamp"

# Every program finds every library it needs.
while IFS= read -r -d '' program; do
  if [[ $(head -c4 "$program" | tail -c3) == ELF ]]; then
    missing=$(ldd "$program" | grep 'not found' || true)
    [[ -z $missing ]] || fail "${program#"$root"} lacks: $missing"
  fi
done < <(find "$root" -type f -perm -u+x -print0)

# The manual pages read, and bitloom-cli's and the completion name every option --help names.
for page in bitloom-cli bitloom; do
  man -l "$root/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$work/man.err" ||
    fail "the manual page of $page does not read: $(cat "$work/man.err")"
done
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
# Debian's package checker: no errors. Its warnings are shown; they do not fail the check.
if command -v lintian >/dev/null; then
  lintian --color never --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  grep -E '^[EWIPX]: ' "$work/lintian.log" || true
  ! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"
else
  echo "package_check: lintian is not installed (scripts/install-deps.sh); the package was not checked by it"
fi

echo "package_check: $(basename "$deb") installs, finds its libraries and converts"
