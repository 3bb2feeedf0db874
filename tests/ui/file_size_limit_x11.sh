#!/usr/bin/env bash
# file_size_limit_x11.sh TRANSLATE MAKE_CATALOG
# Starts the editor itself, with SIGXFSZ at its default, under a file-size
# limit that the saved catalog would pass, and saves from the keyboard under
# Xvfb. The kernel's signal would end the editor with its unsaved work; the
# editor must instead stay up, say so, and leave the catalog as it was.
# Exits 0 when it did, 1 when not, 77 when no X tools are installed.
# TRANSLATE_SCREENSHOT=FILE.png also keeps the screen showing the message.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 TRANSLATE MAKE_CATALOG" >&2; exit 2; }
translate=$(realpath "$1")
make_catalog=$(realpath "$2")
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Entry 0's msgid is long and its translation empty: copying the msgid into the
# translation makes the saved file larger than the limit.
{
  printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
  printf '#: src/long.c:1\nmsgid "%s"\nmsgstr ""\n' "$(printf 'x%.0s' $(seq 1 3000))"
  "$make_catalog" plain 10 | tail -n +3
} >"$work/catalog.po"
printf '# Translation configuration File\r\nName=Tester\r\nLanguage=Arabic\r\nCharset=UTF-8\r\nRight To Left=True\r\n' \
  >"$work/Trans.cfg"
cp "$work/catalog.po" "$work/catalog.orig"
size=$(stat -c %s "$work/catalog.po")
[ "$size" -lt 4096 ] || fail "the catalog is too large for the limit ($size bytes)"

start_xvfb "$work"
# bash's ulimit -f counts blocks of 1024 bytes; the signal stays at its default.
(cd "$work" && trap - XFSZ && ulimit -f 4 && exec "$translate" catalog.po) >"$work/out" 2>&1 &
editor=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Translate$' | head -n 1)
[ -n "$window" ] || fail "no window showed"
xdotool windowfocus --sync "$window" 2>/dev/null || true
# Copy String as it is, Save Message, then File > Save.
xdotool key --clearmodifiers ctrl+b
xdotool key --clearmodifiers ctrl+Return
sleep 0.3
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do
  kill -0 "$editor" 2>/dev/null || break
  [ "$(xdotool search --onlyvisible --pid "$editor" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
if ! kill -0 "$editor" 2>/dev/null; then
  wait "$editor" && status=0 || status=$?
  fail "the editor ended on Save (status $status)"
fi
[ "$(xdotool search --onlyvisible --pid "$editor" | wc -l)" -ge 2 ] || fail "Save showed no message"
if [ -n "${TRANSLATE_SCREENSHOT:-}" ] && command -v import >/dev/null; then
  sleep 0.5
  import -window root "$TRANSLATE_SCREENSHOT"
fi
cmp -s "$work/catalog.po" "$work/catalog.orig" || fail "the catalog changed"
[ "$(ls -A "$work" | sort | tr '\n' ' ')" = "Trans.cfg catalog.orig catalog.po out xvfb-display " ] ||
  [ "$(ls -A "$work" | sort | tr '\n' ' ')" = "Trans.cfg catalog.orig catalog.po out " ] ||
  fail "files were left beside the catalog: $(ls -A "$work")"
echo "the editor stayed up, reported the failed save and kept the catalog"
