#!/usr/bin/env bash
# scripts/run.sh starts the editor in the folder it was run from, not in the
# clone, and hands it its arguments. cmake and the editor are stand-ins that
# record how they were called, so nothing is built here.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/ui" "$work/user folder"
printf '#!/bin/sh\necho "$@" >> "%s/cmake.log"\n' "$work" > "$work/bin/cmake"
printf '#!/bin/sh\npwd > "%s/started_in"\necho "$@" > "%s/args"\n' "$work" "$work" \
  > "$work/build/ui/translate"
chmod +x "$work/bin/cmake" "$work/build/ui/translate"

fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work/user folder"
PATH="$work/bin:$PATH" TRANSLATE_BUILD_DIR="$work/build" QT_QPA_PLATFORM=offscreen \
  "$repo/scripts/run.sh" some.po
[ "$(cat "$work/started_in")" = "$work/user folder" ] ||
  fail "the editor started in $(cat "$work/started_in"), not in the user's folder"
[ "$(cat "$work/args")" = "some.po" ] || fail "the editor got '$(cat "$work/args")'"
grep -q -- "-S $repo -B $work/build" "$work/cmake.log" || fail "cmake ran as: $(cat "$work/cmake.log")"
echo "run.sh starts the editor in the user's folder"
