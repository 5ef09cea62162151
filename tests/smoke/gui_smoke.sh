#!/usr/bin/env bash
# Starts the real Bitloom under Xvfb and uses it as a person would: types a text into the Text
# box, presses F5, selects everything in the C view and copies it, and compares the clipboard with
# what bitloom-cli gives for the same settings. Then closes the window with its close box
# (WM_DELETE_WINDOW), which must end the program normally and save the window placement.
# Usage: gui_smoke.sh PATH/TO/bitloom PATH/TO/bitloom-cli
set -euo pipefail
app=$1
cli=$2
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

caption=$("$cli" --version >/dev/null && echo 'Bitloom 1.5 - Beta')
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${caption//./\\.}\$" | head -n 1) ||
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

python3 "$here/xclose.py" "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the window did not close"
wait "$pid" || { status=$?; fail "exit status $status"; }
grep -q '^Saved=1' "$work/bitloom.ini" || fail "the close box saved no window placement"
echo "gui_smoke: closed normally, placement saved"
