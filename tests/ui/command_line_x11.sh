#!/usr/bin/env bash
# command_line_x11.sh TRANSLATE
# Starts the editor itself as `translate -- NAME` under Xvfb, NAME a catalog
# whose name Qt would take for one of its options (-reverse, -title), and
# stores and saves a translation from the keyboard: the file opened, and
# msgfmt counts the translation in it. Then starts it with Qt's own option
# before "--" and no display: `-platform offscreen` must still reach Qt.
# Exits 0 when both held, 1 when not, 77 when no X tools are installed.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 TRANSLATE" >&2; exit 2; }
translate=$(realpath "$1")
for tool in Xvfb xdotool msgfmt; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

printf '# Translation configuration File\r\nName=Tester\r\nLanguage=French\r\nCharset=UTF-8\r\nRight To Left=False\r\n' \
  >"$work/Trans.cfg"
start_xvfb "$work"

for name in -reverse -title; do
  printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n#: src/menu.c:1\nmsgid "Open"\nmsgstr ""\n' \
    >"$work/$name"
  (cd "$work" && exec "$translate" -- "$name") >"$work/out" 2>&1 &
  editor=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$editor" | head -n 1)
  [ -n "$window" ] || fail "$name: no window showed"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # Copy String as it is, Save Message, File > Save; the message that it was
  # saved is a second window.
  xdotool key --clearmodifiers ctrl+b
  xdotool key --clearmodifiers ctrl+Return
  sleep 0.3
  xdotool key --clearmodifiers ctrl+s
  for _ in $(seq 1 50); do
    [ "$(xdotool search --onlyvisible --pid "$editor" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
  done
  kill "$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
  translated=$(msgfmt --statistics -o /dev/null -- "$work/$name" 2>&1 || true)
  case "$translated" in
    "1 translated message"*) ;;
    *) fail "$name: the catalog was not opened and saved: $translated; $(cat "$work/out")" ;;
  esac
done

# Without a display the editor starts only when Qt took -platform offscreen.
(cd "$work" && unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM &&
  exec "$translate" -platform offscreen -- -reverse) >"$work/out" 2>&1 &
editor=$!
sleep 2
kill -0 "$editor" 2>/dev/null || fail "-platform before -- did not reach Qt: $(cat "$work/out")"
kill "$editor"
wait "$editor" 2>/dev/null || true
echo "the names after -- were opened, and Qt's option before it was Qt's"
