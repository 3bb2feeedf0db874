#!/usr/bin/env bash
# Starts the editor in a virtual X display, opens CATALOG through File > Open,
# goes to the next entry needing work, finds TEXT through the find bar and
# saves the screen as OUT.png (the entry states, the status bar and the find
# bar), then runs Edit > Validate Catalog and saves it again as
# OUT-validate.png (the validation dialog).
#   scripts/screenshot_work.sh [CATALOG.po] [OUT.png] [TEXT]
# Without CATALOG it writes an Arabic one with an entry in every state and
# two that gettext finds fault with.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/xvfb.sh
source scripts/editor_window.sh
ensure_packages "${TRANSLATE_PACKAGES[@]}" xvfb xauth x11-utils imagemagick xdotool fonts-dejavu-core

catalog=${1:-}
out=${2:-work.png}
text=${3:-file}
build=${TRANSLATE_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target translate >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
if [ -z "$catalog" ]; then
  catalog="$work/ar.po"
  cat >"$catalog" <<'PO'
msgid ""
msgstr ""
"Project-Id-Version: demo 1.0\n"
"Language: ar\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"

#: src/main.c:10
msgid "Open"
msgstr "فتح"

# Used in the toolbar too.
#: src/main.c:11
#. The File menu's item
#, fuzzy, c-format
#| msgid "Save %s"
msgid "Save file %s"
msgstr "حفظ %d"

#: src/main.c:12
msgid "Quit"
msgstr ""

#: src/main.c:13
msgid "Close"
msgstr "إغلاق"
#: src/main.c:14
msgid "Close the file"
msgstr "إغلاق الملف"

#: src/main.c:15
msgctxt "menu"
msgid "Find"
msgstr "بحث"

#: src/main.c:16
msgid "Line\n"
msgstr "سطر"
PO
fi
catalog=$(realpath "$catalog")
printf '# Translation configuration File\r\nName=Tester\r\nLanguage=Arabic\r\nCharset=UTF-8\r\nRight To Left=True\r\n' \
  > "$work/Trans.cfg"

start_xvfb "$work"
open_in_editor "$PWD/$build" "$work" "$catalog"
xdotool key alt+Next
sleep 0.2
xdotool key ctrl+f
xdotool type --delay 5 "$text"
xdotool key Return
sleep 0.3
import -window root "$out"
# Edit > Validate Catalog, the Edit menu's last item but one. Without a window
# manager Alt does not reach the menu bar, so the menu is clicked.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 57 9 click 1
sleep 0.3
xdotool key Up Up Return
timeout 10 xdotool search --sync --onlyvisible --name '^Validate Catalog$' >/dev/null
sleep 0.7
import -window root "${out%.png}-validate.png"
echo "saved $out and ${out%.png}-validate.png"
