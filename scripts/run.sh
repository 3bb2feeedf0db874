#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${TRANSLATE_PACKAGES[@]}"

build=${TRANSLATE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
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
# The settings file Trans.cfg is kept in the folder the editor starts in.
exec "$build/ui/translate"
