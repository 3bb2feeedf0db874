#!/usr/bin/env bash
# Starts the editor in a virtual X display, opens CATALOG through File > Open,
# goes to the next entry needing work, finds TEXT through the find bar and
# saves the screen as OUT.png (the entry states, the status bar and the find
# bar), then runs Edit > Validate Catalog and saves it again as
# OUT-validate.png (the validation dialog).
#   scripts/screenshot_work.sh CATALOG.po [OUT.png] [TEXT]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/xvfb.sh
ensure_packages "${TRANSLATE_PACKAGES[@]}" xvfb xauth x11-utils imagemagick xdotool fonts-dejavu-core

catalog=$(realpath "$1")
out=${2:-work.png}
text=${3:-file}
build=${TRANSLATE_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target translate >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
printf '# Translation configuration File\r\nName=Tester\r\nLanguage=Arabic\r\nCharset=UTF-8\r\nRight To Left=True\r\n' \
  > "$work/Trans.cfg"

start_xvfb "$work"
(cd "$work" && "$OLDPWD/$build/ui/translate" >/dev/null 2>&1 &)
window=$(xdotool search --sync --onlyvisible --name '^Translate' | head -n 1)
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key ctrl+o
dialog=$(xdotool search --sync --onlyvisible --name '^Open File$' | head -n 1)
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 5 "$catalog"
xdotool key Return
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+Next
sleep 0.2
xdotool key ctrl+f
xdotool type --delay 5 "$text"
xdotool key Return
sleep 0.3
import -window root "$out"
# Edit > Validate Catalog, the Edit menu's last item. Without a window
# manager Alt does not reach the menu bar, so the menu is clicked.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 57 9 click 1
sleep 0.3
xdotool key Up Return
timeout 10 xdotool search --sync --onlyvisible --name '^Validate Catalog$' >/dev/null
sleep 0.7
import -window root "${out%.png}-validate.png"
echo "saved $out and ${out%.png}-validate.png"
