#!/usr/bin/env bash
# Starts the real Bitloom under Xvfb and uses it as a person would: types a text into the Text
# box, presses F5, selects everything in the C view and copies it, and compares the clipboard with
# what bitloom-cli gives for the same settings; opens a BMP and copies its array, first by rows,
# then with the vertical pages picked from the Layout list. Then closes the window with its close box
# (WM_DELETE_WINDOW), which must end the program normally and save the window placement.
# Usage: gui_smoke.sh PATH/TO/bitloom PATH/TO/bitloom-cli CAPTION   (the caption the build configured)
set -euo pipefail
app=$1
cli=$2
caption=$3
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z "${DISPLAY:-}" || "${BITLOOM_SMOKE_IN_XVFB:-}" != 1 ]]; then
  exec env BITLOOM_SMOKE_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() { echo "gui_smoke: $*"; [[ -f "$work/log" ]] && cat "$work/log"; kill "$pid" 2>/dev/null || true; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$app" "$work/bitloom"
QT_QPA_PLATFORM=xcb "$work/bitloom" >"$work/log" 2>&1 &
pid=$!

# xdotool takes a regular expression: the caption's own characters are taken literally.
pattern=$(printf '%s' "$caption" | sed 's/[][\\.*^$()+?{}|]/\\&/g')
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$pattern\$" | head -n 1) ||
  fail "the main window did not appear"
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
echo "gui_smoke: main window $window, ${width}x${height}"
[[ -d "$work/Temp" ]] || fail "no work folder beside the executable"

# Click into the Text box (the Text toolbar, left, under the menu and the group's banner),
# replace its text and generate. Keys go where the focus is, as a keyboard's do.
sleep 0.5
xdotool mousemove --window "$window" 120 53 click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 30 "Hi 42"
xdotool key F5
sleep 0.5

# Into the C view (the lower half of the window), select all, copy.
xdotool mousemove --window "$window" $((width / 2)) $((height * 3 / 4)) click 1
sleep 0.3
xdotool key ctrl+a ctrl+c
sleep 0.5
timeout 10 xclip -o -selection clipboard >"$work/clipboard.txt" || fail "nothing on the clipboard"

# The same settings through bitloom-cli. The date lines differ by the time each was made.
"$cli" --text "Hi 42" -o "$work/cli.txt"
strip_date() { sed -e '12d' "$1"; }
if ! cmp -s <(strip_date "$work/clipboard.txt") <(strip_date "$work/cli.txt"); then
  diff <(strip_date "$work/clipboard.txt" | cat -A | head -30) <(strip_date "$work/cli.txt" | cat -A | head -30) || true
  fail "the copied C view differs from bitloom-cli's output"
fi
echo "gui_smoke: the C view copied from the window equals bitloom-cli's output ($(wc -c <"$work/cli.txt") bytes)"

# F5, then the Copy All button (right of the Layout field), until the clipboard holds what
# bitloom-cli wrote ($2) but for the date line, as a person on a busy machine would press again:
# the first F5 may reach a file dialog still closing, and a Copy All pressed while Generate still
# runs copies the code from before. Each round first clicks the Code group's banner: without a
# window manager the keyboard focus leaves with a dialog, and the click gives it back.
generate_and_copy() {
  local round
  for round in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" 400 357 click 1
    sleep 0.3
    xdotool key F5
    sleep "$round"
    xdotool mousemove --window "$window" 540 392 click 1
    sleep 0.5
    timeout 10 xclip -o -selection clipboard >"$1" 2>/dev/null || true
    cmp -s <(strip_date "$1") <(strip_date "$2") && return 0
  done
  return 1
}

# Open a BMP through Open Image BMP's dialog (its file name box has the focus), generate, and
# Copy All: the clipboard holds what bitloom-cli --image gives for the same file.
python3 - "$work/picture.bmp" <<'PY'
import struct, sys
w, h = 21, 9
row = (w * 3 + 3) // 4 * 4
pixels = bytearray()
for y in range(h):
    line = bytearray()
    for x in range(w):
        ink = x in (0, w - 1) or y in (0, h - 1) or x == y
        line += bytes((0, 0, 0)) if ink else bytes((255, 255, 255))
    pixels += line + bytes(row - len(line))
header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], 'wb').write(header + info + pixels)
PY
printf '' | xclip -selection clipboard
xdotool mousemove --window "$window" 330 103 click 1
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Open$' | head -n 1) ||
  fail "the picture-open dialog did not appear"
sleep 0.5
# Its "File name" box sits at the bottom left.
read -r dwidth dheight < <(xdotool getwindowgeometry "$dialog" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
xdotool mousemove --window "$dialog" 186 $((dheight - 53)) click 1
sleep 0.3
xdotool type --delay 10 "$work/picture.bmp"
# The first Return may only take the name completer's suggestion.
for _ in 1 2 3; do
  xdotool key Return
  sleep 0.5
  xdotool search --onlyvisible --name '^Open$' >/dev/null || break
done
"$cli" --image "$work/picture.bmp" -o "$work/cli2.txt"
# The window's text box still says "Hi 42": text_length counts it, whatever the picture.
sed -i 's/text_length = 4;/text_length = 5;/' "$work/cli2.txt"
if ! generate_and_copy "$work/clipboard2.txt" "$work/cli2.txt"; then
  diff <(strip_date "$work/clipboard2.txt" | head -30) <(strip_date "$work/cli2.txt" | head -30) || true
  fail "Copy All after opening a BMP differs from bitloom-cli --image"
fi
echo "gui_smoke: a BMP opened by the dialog, generated and copied equals bitloom-cli --image"

# The same picture for an SSD1306: the Layout field (right of Columns) opens its list on a click;
# the vertical pages are two rows down from Rows.
printf '' | xclip -selection clipboard
xdotool mousemove --window "$window" 298 392 click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.3
"$cli" --image "$work/picture.bmp" --layout pages -o "$work/cli3.txt"
sed -i 's/text_length = 4;/text_length = 5;/' "$work/cli3.txt"
grep -q 'Layout: Vertical pages (SSD1306' "$work/cli3.txt" || fail "bitloom-cli --layout pages wrote no layout line"
if ! generate_and_copy "$work/clipboard3.txt" "$work/cli3.txt"; then
  diff <(strip_date "$work/clipboard3.txt" | head -30) <(strip_date "$work/cli3.txt" | head -30) || true
  fail "Copy All with the vertical pages layout differs from bitloom-cli --layout pages"
fi
echo "gui_smoke: the vertical pages picked in the Layout list give what bitloom-cli --layout pages gives"

# Help > About by the keyboard alone (Alt+H, then Return): a box with a close box only, neither
# minimize nor maximize among the functions it offers the window manager.
xdotool key alt+h
sleep 0.3
xdotool key Return
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About$' | head -n 1) ||
  fail "Alt+H, Return showed no About box"
read -r _ functions _ < <(python3 "$here/xmotif.py" "$about") || fail "the About box has no window hints"
(( functions & 0x20 )) || fail "the About box has no close box ($functions)"
(( functions & 0x18 )) && fail "the About box offers minimize or maximize ($functions)"
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About$' >/dev/null || break
  sleep 0.1
done
echo "gui_smoke: Help > About reached by Alt+H, a close box only"

# The picture opened is the first of the recent files, kept beside the window placement.
grep -q "^File1=$work/picture.bmp\$" "$work/bitloom.ini" || fail "the picture opened is not in the recent files"

python3 "$here/xclose.py" "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the window did not close"
wait "$pid" || { status=$?; fail "exit status $status"; }
grep -q '^Saved=1' "$work/bitloom.ini" || fail "the close box saved no window placement"
echo "gui_smoke: closed normally, placement saved"
