# Virtual X displays for the scripts. Sourced; needs xvfb.

# start_xvfb FOLDER: starts Xvfb as a background job of the caller on a display
# number the server picks itself, waits until it accepts clients and exports
# DISPLAY. FOLDER is a private folder for the hand-over. Fails when the server
# does not come up.
start_xvfb() {
  local fifo="$1/xvfb-display" number=
  mkfifo "$fifo"
  # -displayfd writes the number once the server is ready; if it dies first,
  # the read ends empty.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  read -r number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$number"
  start_session_bus "$1"
}

# start_session_bus FOLDER: starts a D-Bus session bus as a background job of
# the caller, as every desktop session has one, and exports its address. With
# no bus, Qt's accessibility bridge makes libdbus fork to launch one at the
# window's first text; a fork beside the editor's other threads can leave the
# child waiting forever on a lock one of them held (under AddressSanitizer
# it does, now and then), and the editor with it. Does nothing without
# dbus-daemon.
start_session_bus() {
  command -v dbus-daemon >/dev/null || return 0
  local fifo="$1/bus-address" address=
  mkfifo "$fifo"
  # An abstract socket: no file is left in FOLDER beside what a test looks at.
  dbus-daemon --session --nofork --address="unix:abstract=translate-test-$$-$RANDOM" \
    --print-address=3 3>"$fifo" >/dev/null 2>&1 &
  read -r address <"$fifo" || true
  rm -f "$fifo"
  [ -n "$address" ] || { echo "dbus-daemon did not start" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS="$address"
}

# start_window_manager: starts openbox as a background job on $DISPLAY and
# waits until it has taken the screen (at most ten seconds); needs openbox and
# x11-utils.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  local tries
  for tries in $(seq 1 1000); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.01
  done
  echo "openbox did not start" >&2
  return 1
}
