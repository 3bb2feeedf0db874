# Driving the editor's window in a virtual display. Sourced; needs xdotool.

# open_in_editor BUILD FOLDER CATALOG: starts the editor built in BUILD, in
# FOLDER, on $DISPLAY, opens CATALOG (a full path) through File > Open with
# typed keys as a user would, and leaves the main window's id in `window`.
open_in_editor() {
  local build="$1" folder="$2" catalog="$3" dialog
  (cd "$folder" && exec "$build/ui/translate" >/dev/null 2>&1) &
  window=$(xdotool search --sync --onlyvisible --name '^Translate$' | head -n 1)
  sleep 0.5
  # Without a window manager nothing gives the window the keyboard by itself.
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+o
  dialog=$(xdotool search --sync --onlyvisible --name '^Open File$' | head -n 1)
  xdotool windowfocus --sync "$dialog"
  sleep 0.5
  xdotool type --delay 5 "$catalog"
  xdotool key Return
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
