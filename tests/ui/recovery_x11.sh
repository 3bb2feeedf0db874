#!/usr/bin/env bash
# recovery_x11.sh TRANSLATE MAKE_CATALOG
# Starts the editor itself under Xvfb, stores a translation from the keyboard,
# kills the editor with SIGKILL and starts it again on the same catalog: the
# stored translation must be offered back, and once restored and saved the
# file must differ from the one read in that value alone. Declining the offer
# must delete the journal and leave the catalog as it was.
# Exits 0 when both held, 1 when not, 77 when no X tools are installed.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 TRANSLATE MAKE_CATALOG" >&2; exit 2; }
translate=$(realpath "$1")
make_catalog=$(realpath "$2")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
source "$(dirname "$0")/../../scripts/xvfb.sh"
work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
  XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
"$make_catalog" plain 10 >"$work/catalog.po"
printf '# Translation configuration File\r\nName=Tester\r\nLanguage=Arabic\r\nCharset=UTF-8\r\nRight To Left=True\r\n' \
  >"$work/Trans.cfg"
cp "$work/catalog.po" "$work/catalog.orig"
start_xvfb "$work"

# Starts the editor on the catalog and leaves its pid in `editor`.
launch_editor() {
  said_before=$(stat -c %s "$work/out" 2>/dev/null || echo 0)
  (cd "$work" && exec "$translate" catalog.po) >>"$work/out" 2>&1 &
  editor=$!
}
refused=0
# Called while waiting on the editor. Xvfb now and then hangs up on a client
# that connects just after another was killed (under load, a few such
# connections in a hundred; xdpyinfo fares the same): an editor that could not
# connect ended before it read anything, so it is started again. Any other
# end is a failure.
check_editor() {
  kill -0 "$editor" 2>/dev/null && return 0
  wait "$editor" 2>/dev/null || true
  local said
  said=$(tail -c +$((said_before + 1)) "$work/out")
  case "$said" in
    *"could not connect to display"*)
      refused=$((refused + 1))
      [ "$refused" -le 5 ] || fail "the X server refused the editor $refused times"
      echo "the X server hung up on the editor; starting it again"
      launch_editor
      ;;
    *) fail "the editor ended: $said" ;;
  esac
}
# Leaves the editor's main window in `window`.
await_window() {
  window=""
  for _ in $(seq 1 300); do
    check_editor
    window=$(xdotool search --all --onlyvisible --pid "$editor" --name 'Translate$' 2>/dev/null |
      head -n 1 || true)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  fail "no window showed"
}
start_editor() {
  launch_editor
  await_window
}
# Waits until the editor asks its question, which comes while the catalog
# opens, before the main window shows, and gives it the keyboard.
await_question() {
  local question=""
  for _ in $(seq 1 300); do
    check_editor
    question=$(xdotool search --onlyvisible --pid "$editor" 2>/dev/null |
      while read -r id; do
        case "$(xdotool getwindowname "$id" 2>/dev/null)" in *Translate) ;; *) echo "$id" ;; esac
      done | head -n 1 || true)
    [ -n "$question" ] && break
    sleep 0.1
  done
  [ -n "$question" ] || fail "no question was asked"
  xdotool windowfocus --sync "$question" 2>/dev/null || true
  sleep 0.3
}
# Copy String as it is and Save Message on the entry shown, then SIGKILL
# once the journal has had the time to reach the disk.
store_and_kill() {
  start_editor
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+b
  xdotool key --clearmodifiers ctrl+Return
  # The journal is written before the store returns.
  for _ in $(seq 1 200); do
    ls "$XDG_STATE_HOME"/translate/*.journal >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  kill -9 "$editor"
  wait "$editor" 2>/dev/null || true
  ls "$XDG_STATE_HOME"/translate/*.journal >/dev/null 2>&1 || fail "no journal was left"
  cmp -s "$work/catalog.po" "$work/catalog.orig" || fail "the catalog changed before any save"
}

# Restore and save.
store_and_kill
launch_editor
await_question
xdotool key --clearmodifiers alt+y
await_window
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do
  cmp -s "$work/catalog.po" "$work/catalog.orig" || break
  sleep 0.1
done
sleep 0.5
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
# Entry 0's msgid went into its translation, and nothing else changed.
expected=$(diff "$work/catalog.orig" "$work/catalog.po" | grep -c '^[<>]' || true)
[ "$expected" = 2 ] || fail "the saved file differs in other lines: $(diff "$work/catalog.orig" "$work/catalog.po")"
msgid=$(sed -n 's/^msgid "\(..*\)"$/\1/p' "$work/catalog.orig" | head -n 1)
grep -qxF "msgstr \"$msgid\"" "$work/catalog.po" || fail "the restored translation was not saved"
msgfmt -o /dev/null "$work/catalog.po" || fail "msgfmt rejects the saved catalog"
! ls "$XDG_STATE_HOME"/translate/*.journal >/dev/null 2>&1 || fail "the journal stayed after Save"

# Decline.
cp "$work/catalog.orig" "$work/catalog.po"
store_and_kill
launch_editor
await_question
xdotool key --clearmodifiers alt+n
await_window
sleep 0.5
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
! ls "$XDG_STATE_HOME"/translate/*.journal >/dev/null 2>&1 || fail "declining kept the journal"
cmp -s "$work/catalog.po" "$work/catalog.orig" || fail "declining changed the catalog"
echo "a killed editor's stored translation was offered back and saved exactly; declining deleted it"
