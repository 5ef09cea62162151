#!/usr/bin/env bash
# Starts the real Bitloom under Xvfb, waits for its main window, and closes it with the close box
# (WM_DELETE_WINDOW): the program must show its window and then end normally.
# Usage: gui_smoke.sh PATH/TO/bitloom
set -euo pipefail
app=$1
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z "${DISPLAY:-}" || "${BITLOOM_SMOKE_IN_XVFB:-}" != 1 ]]; then
  exec env BITLOOM_SMOKE_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$app" "$work/bitloom"
QT_QPA_PLATFORM=xcb "$work/bitloom" >"$work/log" 2>&1 &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Bitloom 1\.5 - Beta$' | head -n 1) || {
  echo "gui_smoke: the main window did not appear"; cat "$work/log"; kill "$pid" 2>/dev/null; exit 1; }
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
echo "gui_smoke: main window $window, ${width}x${height}"
[[ -d "$work/Temp" ]] || { echo "gui_smoke: no work folder beside the executable"; kill "$pid"; exit 1; }

python3 "$here/xclose.py" "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "gui_smoke: the window did not close"; kill "$pid"; exit 1
fi
wait "$pid" || { status=$?; echo "gui_smoke: exit status $status"; cat "$work/log"; exit 1; }
echo "gui_smoke: closed normally"
