#!/usr/bin/env bash
# Runs a command on the current X display with openbox as its window manager,
# once openbox has taken over the display.
set -euo pipefail
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.025
done
"$@"
