#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the window, from the program as it is now:
# builds Bitloom, starts it under Xvfb, types a text, makes it a marquee, steps to a frame in the
# middle, generates the C code and photographs the main window. Run it again whenever the window
# changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${BITLOOM_SHOT_IN_XVFB:-}" != 1 ]]; then
  "$root/scripts/install-deps.sh" --screenshot
  "$root/scripts/build.sh"
  exec env BITLOOM_SHOT_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "${BITLOOM_BUILD_DIR:-$root/build}/src/bitloom" "$work/bitloom"
QT_QPA_PLATFORM=xcb "$work/bitloom" >"$work/log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Bitloom 1\.5 - Beta$' | head -n 1)
sleep 0.5
# Auto Size, the text box, then F5; keys go where the focus is (no window manager here).
xdotool mousemove --window "$window" 690 53 click 1
xdotool mousemove --window "$window" 120 53 click 1
xdotool key ctrl+a
xdotool type --delay 20 "Bitloom"
xdotool mousemove --window "$window" 400 357 click 1
# Frame > Make Marquee, then Alt+Right to a frame where the text is halfway in.
xdotool key ctrl+shift+m
for _ in $(seq 1 24); do xdotool key alt+Right; done
xdotool key F5
sleep 1
xdotool mousemove --window "$window" 600 600
import -window "$window" "$root/docs/screenshot.png"
echo "screenshot: docs/screenshot.png"
