#!/usr/bin/env bash
# Builds the fuzz target and fuzzes the catalog core for a while.
#
#   fuzz/run.sh DURATION_SECONDS [WORKERS]
#
# The seed corpus is copied into the build folder and grows there from run to
# run; the repository is left as it is. Exits non-zero when the run found a
# crash, leak, timeout or out-of-memory input, after printing where each was
# saved. Replay one with `BUILD/fuzz/po_fuzzer FILE`.
#
# Environment:
#   FUZZ_BUILD_DIR   build folder (default: build-fuzz at the top of the clone)
#   FUZZ_KEEP_GOING  1: record every finding and fuzz on until the time is up,
#                    instead of stopping at the first
set -euo pipefail

usage() {
  echo "usage: $0 DURATION_SECONDS [WORKERS]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
duration=$1
workers=${2:-1}
[[ $duration =~ ^[1-9][0-9]*$ ]] || usage
[[ $workers =~ ^[1-9][0-9]*$ ]] || usage

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${FUZZ_BUILD_DIR:-$repo/build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)
keep_going=${FUZZ_KEEP_GOING:-0}

if [ -f "$repo/scripts/deps.sh" ]; then
  source "$repo/scripts/deps.sh"
  # llvm brings llvm-symbolizer, without which crash stacks are bare addresses.
  ensure_packages clang libclang-rt-dev llvm cmake make qt6-base-dev
fi

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DTRANSLATE_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target po_fuzzer

run_dir=$build/fuzz-run
corpus=$run_dir/corpus
findings=$run_dir/findings-$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$corpus" "$findings"
# Inputs that earlier runs added are named by their hash, so refreshing the
# seeds by name leaves them be.
cp "$here"/corpus/* "$corpus"/
log=$findings/fuzz.log

args=(
  -dict="$here/po.dict"
  -max_len=65536
  -timeout=10
  -rss_limit_mb=2048
  -max_total_time="$duration"
  -print_final_stats=1
  -artifact_prefix="$findings/"
)
if [ "$workers" -gt 1 ] || [ "$keep_going" = 1 ]; then
  args+=(-fork="$workers")
  [ "$keep_going" = 1 ] && args+=(-ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

echo "Fuzzing for ${duration}s with $workers worker(s); log: $log"
status=0
# Anything the fuzzer writes without a given path lands in the run folder, not
# in the repository.
(cd "$run_dir" && "$build/fuzz/po_fuzzer" "${args[@]}" "$corpus") >"$log" 2>&1 || status=$?

grep -E '^#[0-9]+.*(cov|DONE)' "$log" | tail -n 1 || true
grep -E '^stat::' "$log" || true

shopt -s nullglob
found=("$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*)
if [ ${#found[@]} -eq 0 ] && [ "$status" -eq 0 ]; then
  echo "No findings."
  exit 0
fi

echo "Fuzzing found a problem (fuzzer exit status $status); ${#found[@]} input(s) in $findings" >&2
if [ ${#found[@]} -eq 0 ]; then
  tail -n 40 "$log" >&2
  exit 1
fi
# Fork mode keeps the workers' messages out of the log, so replay the inputs
# (a sample of them when there are many) and group them by what broke: slot
# numbers and quoted bytes are left out so that one fault makes one group.
echo "What broke, with one input for each (replaying up to 200):" >&2
for f in "${found[@]:0:200}"; do
  why=$("$build/fuzz/po_fuzzer" -timeout=10 -rss_limit_mb=2048 "$f" 2>&1 |
    grep -m 1 -E 'save promise broken|^SUMMARY|ERROR: libFuzzer: (timeout|out-of-memory)' |
    sed -E 's/^==[0-9]+== ?//; s/slot [0-9]+/slot N/; s/: ".*//; s/[0-9]+ became [0-9]+/N became M/') ||
    true
  printf '%s\t%s\n' "${why:-(does not reproduce alone)}" "$f"
done | sort | awk -F '\t' '
  $1 != last { if (n) printf "  %5d  %s\n         e.g. %s\n", n, last, first; last = $1; first = $2; n = 0 }
  { n++ }
  END { if (n) printf "  %5d  %s\n         e.g. %s\n", n, last, first }' >&2
exit 1
