#!/usr/bin/env bash
# Builds bitloom-cli's array texts with real toolchains, as a firmware project would:
#  - gcc and g++: a program of two translation units that both include the same "header" file and
#    a second picture's header under another name, linked with -Wall -Wextra -Werror; the bytes it
#    prints equal the binary output of the same pictures;
#  - the "arduino" flavour: avr-gcc and avr-g++ for an ATmega328P read it with pgm_read_byte; the
#    array is in flash and the RAM use (.data + .bss) is the same for a 128 x 64 and a 256 x 128
#    picture, while the plain flavour puts the whole array in RAM; a sketch with two named
#    pictures takes the RAM one did; the same file builds and reads right with the host's gcc;
#    a marquee's frames and delays are in flash too, so one of 1,300 frames and more links for
#    the ATmega328P with the RAM of one of a few frames;
#  - arm-none-eabi-gcc -c puts a "header" array in .rodata;
#  - fpc compiles a program holding a named Pascal array and prints its bytes.
# A part whose compiler is not installed is skipped with a message (scripts/install-deps.sh
# installs them all); the script then exits 77, which CTest reports as skipped.
#
# Usage: tests/toolchains/check.sh BITLOOM_CLI
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-toolchains.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export SOURCE_DATE_EPOCH=1741528800 QT_QPA_PLATFORM=offscreen

failures=0
skipped=()
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
have() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      skipped+=("$tool")
      return 1
    fi
  done
}
# bitloom FILE ARGS...: the CLI's output into FILE, or a failure.
bitloom() {
  local out=$1
  shift
  "$cli" "$@" -o "$out" || fail "bitloom-cli $* -o $out"
}

# Two pictures, each as a header, as Arduino text, as Pascal text and as its bytes.
logo=(--text Logo --width 40 --height 12 --size 9)
arrow=(--text '->' --width 16 --height 16 --size 12 --layout pages)
bitloom logo.h --name logo --c-style header "${logo[@]}"
bitloom logo.bin --lang binary "${logo[@]}"
bitloom arrow.h --name arrow --c-style header "${arrow[@]}"
bitloom arrow.bin --lang binary "${arrow[@]}"

# --- gcc and g++: one header in two translation units, two pictures in one program -----------------
cat >dump.c <<'C'
#include "logo.h"
#include "arrow.h"
#include <stdio.h>
/* Writes an array's bytes to a file; the other translation unit holds main. */
int dump(const char *path, const uint8_t *bytes, size_t count) {
    FILE *f = fopen(path, "wb");
    if (!f || fwrite(bytes, 1, count, f) != count)
        return 1;
    return fclose(f) != 0;
}
size_t logo_size_here(void) { return sizeof logo_code; }
C
cat >main.c <<'C'
#include "logo.h"
#include "logo.h" /* twice in one file: the guard keeps the second out */
#include "arrow.h"
#include <stdio.h>
int dump(const char *path, const uint8_t *bytes, size_t count);
size_t logo_size_here(void);
int main(void) {
    if (logo_width != 40 || logo_height != 12 || logo_text_length != 4 || arrow_width != 16 ||
        arrow_height != 16 || arrow_text_length != 2 || logo_size_here() != sizeof logo_code)
        return 2;
    return dump("logo.out", logo_code, sizeof logo_code) || dump("arrow.out", arrow_code, sizeof arrow_code);
}
C
for compiler in gcc g++; do
  have "$compiler" || continue
  language=c
  [[ $compiler == g++ ]] && language=c++
  rm -f logo.out arrow.out
  if "$compiler" -x "$language" -Wall -Wextra -Werror -pedantic -c dump.c -o dump.o &&
    "$compiler" -x "$language" -Wall -Wextra -Werror -pedantic -c main.c -o main.o &&
    "$compiler" dump.o main.o -o program; then
    ./program || fail "$compiler: the program says the constants are wrong (exit $?)"
    cmp -s logo.out logo.bin || fail "$compiler: logo_code differs from the binary output"
    cmp -s arrow.out arrow.bin || fail "$compiler: arrow_code differs from the binary output"
    echo "ok: $compiler links two translation units including logo.h and arrow.h; the bytes match"
  else
    fail "$compiler could not build the program of two translation units"
  fi
done

# --- AVR: the array in flash, RAM independent of the picture ---------------------------------------
# READ(i) is how the flavour reads a byte: pgm_read_byte from flash, or plainly from RAM. The
# headers first, as Arduino.h brings them into a sketch.
cat >sketch.c <<'C'
#include <stdint.h>
#include <avr/pgmspace.h>
#include "picture.h"
volatile uint8_t sum;
int main(void) {
    size_t i;
    for (i = 0; i < sizeof picture_code; ++i)
        sum += READ(i);
    return picture_width + picture_height;
}
C
# avr_ram SIZE_ARGS STYLE COMPILER: builds sketch.c for the ATmega328P, prints .data + .bss and
# checks that picture_code is as large as the binary output and, for arduino, in flash.
avr_ram() {
  local size=$1 style=$2 compiler=$3 language=c
  [[ $compiler == avr-g++ ]] && language=c++
  read -r -a sizes <<<"$size"
  "$cli" --name picture --c-style "$style" "${sizes[@]}" --text Hi -o picture.h || return 1
  "$cli" --lang binary "${sizes[@]}" --text Hi -o picture.bin || return 1
  local read='READ(i)=picture_code[i]'
  [[ $style == arduino ]] && read='READ(i)=pgm_read_byte(&picture_code[i])'
  "$compiler" -x "$language" -mmcu=atmega328p -Os -Wall -Wextra -Werror "-D$read" sketch.c -o sketch.elf ||
    return 1
  local symbol
  symbol=$(avr-nm -S -C sketch.elf | awk '$4 == "picture_code" { print $2, $3 }')
  local expected
  expected=$(printf '%08x' "$(stat -c %s picture.bin)")
  [[ ${symbol%% *} == "$expected" ]] || { echo "picture_code is '$symbol', not $expected bytes" >&2; return 1; }
  if [[ $style == arduino ]]; then
    [[ ${symbol#* } == [tT] ]] || { echo "picture_code is not in flash: $symbol" >&2; return 1; }
  fi
  avr-size -A sketch.elf | awk '$1 == ".data" || $1 == ".bss" { ram += $2 } $1 == ".text" { flash = $2 }
                               END { print ram + 0, flash + 0 }'
}
if have avr-gcc avr-g++ avr-size avr-nm; then
  for compiler in avr-gcc avr-g++; do
    # "RAM FLASH" in bytes, as avr-size counts them.
    small=$(avr_ram "--width 128 --height 64" arduino "$compiler") || fail "$compiler: the 128 x 64 arduino sketch"
    large=$(avr_ram "--width 256 --height 128" arduino "$compiler") || fail "$compiler: the 256 x 128 arduino sketch"
    plain=$(avr_ram "--width 128 --height 64" plain "$compiler") || fail "$compiler: the 128 x 64 plain sketch"
    read -r small_ram small_flash <<<"${small:-x x}"
    read -r large_ram large_flash <<<"${large:-x x}"
    read -r plain_ram _ <<<"${plain:-x x}"
    if [[ $small_ram == "$large_ram" && $small_ram -lt 64 && $((large_flash - small_flash)) -ge 3072 ]]; then
      echo "ok: $compiler, arduino flavour: RAM $small_ram bytes for 128 x 64 and 256 x 128 (flash" \
        "$small_flash and $large_flash bytes; plain: RAM $plain_ram)"
    else
      fail "$compiler, arduino flavour: RAM and flash '$small' for 128 x 64, '$large' for 256 x 128"
    fi
    [[ $plain_ram -ge 1024 ]] 2>/dev/null || fail "$compiler: the plain flavour's array is not in RAM ($plain_ram bytes)"
  done
  # Two named pictures in one sketch take the RAM one did.
  bitloom logo-avr.h --name logo --c-style arduino "${logo[@]}"
  bitloom arrow-avr.h --name arrow --c-style arduino "${arrow[@]}"
  cat >both.c <<'C'
#include "logo-avr.h"
#include "arrow-avr.h"
volatile uint8_t sum;
int main(void) {
    size_t i;
    for (i = 0; i < sizeof logo_code; ++i)
        sum += pgm_read_byte(&logo_code[i]);
    for (i = 0; i < sizeof arrow_code; ++i)
        sum += pgm_read_byte(&arrow_code[i]);
    return 0;
}
C
  if avr-gcc -mmcu=atmega328p -Os -Wall -Wextra -Werror both.c -o both.elf; then
    both_ram=$(avr-size -A both.elf | awk '$1 == ".data" || $1 == ".bss" { ram += $2 } END { print ram + 0 }')
    if [[ $both_ram == "$small_ram" ]]; then
      echo "ok: avr-gcc, two arduino pictures in one sketch: RAM $both_ram bytes, as with one"
    else
      fail "avr-gcc, two arduino pictures in one sketch: RAM $both_ram bytes, one took $small_ram"
    fi
  else
    fail "avr-gcc could not build a sketch with two arduino pictures"
  fi
fi
# The same arduino file on a host compiler: PROGMEM and pgm_read_byte stand for nothing and a read.
if have gcc; then
  bitloom logo-arduino.h --name logo --c-style arduino "${logo[@]}"
  cat >host.c <<'C'
#include "logo-arduino.h"
#include <stdio.h>
int main(void) {
    size_t i;
    for (i = 0; i < sizeof logo_code; ++i)
        putchar(pgm_read_byte(&logo_code[i]));
    return logo_width != 40;
}
C
  if gcc -Wall -Wextra -Werror -pedantic host.c -o host && ./host >host.out && cmp -s host.out logo.bin; then
    echo "ok: gcc builds the arduino flavour for the host and reads the bytes of the binary output"
  else
    fail "gcc: the arduino flavour on the host"
  fi
fi

# --- ARM: a header array in .rodata ----------------------------------------------------------------
if have arm-none-eabi-gcc arm-none-eabi-objdump; then
  cat >arm.c <<'C'
#include "logo.h"
const uint8_t *logo(void) { return logo_code; }
C
  if arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os -Wall -Wextra -Werror -c arm.c -o arm.o; then
    line=$(arm-none-eabi-objdump -t arm.o | awk '$NF == "logo_code"')
    if [[ $line == *" .rodata"* ]]; then
      echo "ok: arm-none-eabi-gcc puts logo_code in .rodata"
    else
      fail "arm-none-eabi-gcc: logo_code is not in .rodata: $line"
    fi
  else
    fail "arm-none-eabi-gcc could not compile the header"
  fi
fi

# --- Free Pascal: a named array -----------------------------------------------------------------------
if have fpc; then
  bitloom logo.inc --lang pascal --name logo "${logo[@]}"
  cat >pascal.pas <<'PAS'
program pascal;
{$I logo.inc}
var
  f: file of byte;
  i: integer;
begin
  if (logo_width <> 40) or (logo_height <> 12) or (logo_text_length <> 4) then
    halt(2);
  assign(f, 'pascal.out');
  rewrite(f);
  for i := low(logo_code) to high(logo_code) do
    write(f, logo_code[i]);
  close(f);
end.
PAS
  if fpc -v0 pascal.pas >fpc.log 2>&1 && ./pascal && cmp -s pascal.out logo.bin; then
    echo "ok: fpc compiles logo_code and its bytes match the binary output"
  else
    cat fpc.log
    fail "fpc: the named Pascal array"
  fi
fi

# --- Frames: a marquee as a two-dimensional array ---------------------------------------------------
# The frames' bytes, read frame by frame through both indexes, equal the binary output's frames;
# frame_count and frame_delays state what was asked for.
marquee=(--text 'Hi!' --width 16 --height 8 --size 7 --marquee left --step 3 --delay 80)
bitloom anim.bin --lang binary "${marquee[@]}"
frames=$(( $(stat -c %s anim.bin) / 16 ))
if have gcc; then
  bitloom anim.h --name anim --c-style header "${marquee[@]}"
  cat >anim.c <<C
#include "anim.h"
#include <stdio.h>
int main(void) {
    unsigned f, i;
    if (anim_frame_count != $frames || sizeof anim_code / sizeof anim_code[0] != anim_frame_count ||
        sizeof anim_frame_delays / sizeof anim_frame_delays[0] != anim_frame_count || anim_frame_delays[0] != 80)
        return 2;
    for (f = 0; f < anim_frame_count; ++f)
        for (i = 0; i < sizeof anim_code[f]; ++i)
            putchar(anim_code[f][i]);
    return 0;
}
C
  if gcc -Wall -Wextra -Werror -pedantic anim.c -o anim && ./anim >anim.out && cmp -s anim.out anim.bin; then
    echo "ok: gcc builds a marquee of $frames frames as anim_code[$frames][16]; the bytes match"
  else
    fail "gcc: the marquee's two-dimensional array"
  fi
fi
if have avr-gcc; then
  bitloom anim-avr.h --name anim --c-style arduino "${marquee[@]}"
  cat >anim-avr.c <<'C'
#include "anim-avr.h"
volatile uint8_t sum;
int main(void) {
    uint16_t f, i;
    for (f = 0; f < anim_frame_count; ++f)
        for (i = 0; i < sizeof anim_code[0]; ++i)
            sum += pgm_read_byte(&anim_code[f][i]);
    return pgm_read_word(&anim_frame_delays[0]) == 80 ? 0 : 1;
}
C
  if avr-gcc -mmcu=atmega328p -Os -Wall -Wextra -Werror anim-avr.c -o anim-avr.elf &&
    [[ $(avr-nm -C anim-avr.elf | awk '$3 == "anim_code" { print $2 }') == [tT] ]] &&
    [[ $(avr-nm -C anim-avr.elf | awk '$3 == "anim_frame_delays" { print $2 }') == [tT] ]]; then
    echo "ok: avr-gcc reads the arduino marquee's frames and delays from flash"
  else
    fail "avr-gcc: the arduino marquee"
  fi
  # A marquee of 1,300 frames and more of 8 x 8 links for the ATmega328P, and its RAM (.data +
  # .bss) is that of a marquee of a few frames: the delays stay in flash with the frames.
  marquee_ram() { # TEXT: prints "FRAMES RAM", or nothing when it doesn't build
    bitloom long-avr.h --name anim --c-style arduino --text "$1" --width 8 --height 8 --size 7 \
      --marquee left --step 1 --delay 40 >&2
    cat >long-avr.c <<'C'
#include "long-avr.h"
volatile uint8_t sum;
volatile uint16_t wait;
int main(void) {
    uint16_t f, i;
    for (f = 0; f < anim_frame_count; ++f) {
        for (i = 0; i < sizeof anim_code[0]; ++i)
            sum += pgm_read_byte(&anim_code[f][i]);
        wait += pgm_read_word(&anim_frame_delays[f]);
    }
    return 0;
}
C
    avr-gcc -mmcu=atmega328p -Os -Wall -Wextra -Werror long-avr.c -o long-avr.elf || return
    local count
    count=$(sed -n 's/^static const uint16_t anim_frame_count = \([0-9]*\);.*/\1/p' long-avr.h)
    avr-size -A long-avr.elf | awk -v frames="$count" '$1 == ".data" || $1 == ".bss" { ram += $2 }
      END { print frames, ram + 0 }'
  }
  long_text=$(printf 'Scrolling text, %.0s' {1..24})
  read -r short_frames short_ram < <(marquee_ram 'Hi')
  read -r long_frames long_ram < <(marquee_ram "$long_text")
  if [[ -n ${long_frames:-} && -n ${short_ram:-} ]] && ((long_frames >= 1300)) && ((long_ram == short_ram)); then
    echo "ok: avr-gcc links a marquee of $long_frames frames for the ATmega328P in $long_ram bytes of RAM," \
      "as one of $short_frames frames"
  else
    fail "avr-gcc: a long arduino marquee (${long_frames:-?} frames, ${long_ram:-?} bytes of RAM;" \
      "${short_frames:-?} frames, ${short_ram:-?} bytes)"
  fi
fi
if have fpc; then
  bitloom anim.inc --name anim --lang pascal "${marquee[@]}"
  cat >anim.pas <<PAS
program anim;
{\$I anim.inc}
var
  f: file of byte;
  k, i: integer;
begin
  if (anim_frame_count <> $frames) or (high(anim_code) + 1 <> anim_frame_count) or (anim_frame_delays[0] <> 80) then
    halt(2);
  assign(f, 'anim-pascal.out');
  rewrite(f);
  for k := 0 to high(anim_code) do
    for i := 0 to 15 do
      write(f, anim_code[k, i]);
  close(f);
end.
PAS
  if fpc -v0 anim.pas >fpc-anim.log 2>&1 && ./anim && cmp -s anim-pascal.out anim.bin; then
    echo "ok: fpc compiles the marquee as array[0..$((frames - 1)), 0..15] and its bytes match"
  else
    cat fpc-anim.log
    fail "fpc: the marquee's two-dimensional array"
  fi
fi

if ((failures > 0)); then
  echo "toolchains: $failures failures"
  exit 1
fi
if ((${#skipped[@]} > 0)); then
  echo "toolchains: skipped for want of ${skipped[*]}"
  exit 77
fi
echo "toolchains: all passed"
