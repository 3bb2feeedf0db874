#!/usr/bin/env bash
# Starts the editor in a virtual X display, opens a catalog through File >
# Open as a user would, and saves a screenshot of the whole screen.
#   scripts/screenshot.sh [CATALOG.po] [OUT.png] [--wm]
# Without CATALOG it builds an Arabic one from the system's compiled catalogs.
# --wm runs openbox as the window manager, so the window opens maximized;
# without it the window shows at its restored size and place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/xvfb.sh
source scripts/editor_window.sh
ensure_packages "${TRANSLATE_PACKAGES[@]}" xvfb xauth x11-utils imagemagick xdotool openbox fonts-dejavu-core

catalog=${1:-}
out=${2:-screenshot.png}
wm=${3:-}
build=${TRANSLATE_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target translate make_catalog >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
if [ -z "$catalog" ]; then
  mo=/usr/share/locale/ar/LC_MESSAGES/glib20.mo
  [ -f "$mo" ] || mo=$(ls /usr/share/locale/ar/LC_MESSAGES/*.mo | head -n 1)
  msgunfmt "$mo" | "$build/tests/catalogs/make_catalog" references src/main.c >"$work/ar.po"
  catalog="$work/ar.po"
fi
catalog=$(realpath "$catalog")
printf '# Translation configuration File\r\nName=Tester\r\nLanguage=Arabic\r\nCharset=UTF-8\r\nRight To Left=True\r\n' \
  > "$work/Trans.cfg"

start_xvfb "$work"
[ "$wm" = "--wm" ] && start_window_manager
open_in_editor "$PWD/$build" "$work" "$catalog"
# A few entries on, where the translations are Arabic prose.
for _ in 1 2 3 4 5; do xdotool key alt+Down; done
sleep 0.5
import -window root "$out"
echo "saved $out"
