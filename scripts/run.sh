#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it in the folder the
# command was run from, so that its settings file Trans.cfg is the user's own
# there and never lands in the clone. Arguments go to the editor.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/deps.sh"
ensure_packages "${TRANSLATE_PACKAGES[@]}"

# A relative build folder is taken inside the clone.
build=${TRANSLATE_BUILD_DIR:-build}
case $build in
  /*) ;;
  *) build=$repo/$build ;;
esac
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target translate

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
There is no display to show the editor on. Either start it in a virtual one:
  sudo apt-get install xvfb && xvfb-run -a $build/ui/translate
or without any window at all:
  QT_QPA_PLATFORM=offscreen $build/ui/translate
MSG
  exit 1
fi
exec "$build/ui/translate" "$@"
