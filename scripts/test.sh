#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite
# as built for use, the desktop files and the Debian package with the program
# unpacked from it, the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded run of the fuzzer on the catalog
# core. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${TRANSLATE_PACKAGES[@]}" "${TRANSLATE_TEST_PACKAGES[@]}"

jobs=$(nproc)
build=${TRANSLATE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build" -j "$jobs"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 | tee "$logs/plain.log"

echo "== the desktop files and the Debian package"
bash scripts/package_check.sh "$build"

echo "== the same tests with AddressSanitizer and UndefinedBehaviorSanitizer"
asan_build=${TRANSLATE_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DTRANSLATE_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build "$asan_build" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan_build" --output-on-failure -j "$jobs" --timeout 1200 | tee "$logs/asan.log"

echo "== fuzzing the catalog core for a minute"
bash fuzz/run.sh "${TRANSLATE_FUZZ_SECONDS:-60}"

# Every step above stops the script on a failure, so reaching here means all
# passed; the package check and the fuzz run count as one test each.
ran=$(cat "$logs/plain.log" "$logs/asan.log" | sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' |
  awk '{n += $1} END {print n + 2}')
echo "summary: $ran passed, 0 failed"
