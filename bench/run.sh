#!/usr/bin/env bash
# Builds optimised and prints every benchmark beside its baseline or target:
# the core against bare reads, copies and writes; a whole load-and-save
# process against gettext's msgcat; the editor's Open, next-entry move and
# peak memory offscreen; the time from start until gcc's French catalog shows
# in the window, beside an empty window and Poedit, under Xvfb; and the time
# from start to the main window shown under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/xvfb.sh
# Poedit is measured beside the editor here, and only here.
ensure_packages "${TRANSLATE_PACKAGES[@]}" hyperfine xvfb xauth xdotool libxcb1-dev poedit
build=${TRANSLATE_BENCH_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTRANSLATE_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target core_bench hostile_open_bench size_bench save_bench ui_bench empty_window work_loop_bench spelling_bench update_bench memory_bench po_roundtrip make_catalog translate \
  >/dev/null
echo "cores: $(nproc)"

echo "== catalog core"
"$build/bench/core_bench" --benchmark_color=false

echo "== Open of a 3 MB Plural-Forms expression and of a 2 GB sparse file"
"$build/bench/hostile_open_bench" --benchmark_color=false

echo "== catalog core at 1, 10 and 100 MB"
"$build/bench/size_bench" --benchmark_color=false

echo "== File > Save after one edit at 10 and 100 MB"
"$build/bench/save_bench" --benchmark_color=false

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== editor, offscreen; started in a virtual display beside an empty window and Poedit"
# The programs it starts run in a display of their own, without a window
# manager; the benchmark itself stays offscreen.
start_xvfb "$work"
TRANSLATE_BENCH_DISPLAY=$DISPLAY "$build/bench/ui_bench" --benchmark_color=false

echo "== the working loop, offscreen"
"$build/bench/work_loop_bench" --benchmark_color=false

echo "== translation memory: seeding, lookups local and on PostgreSQL, pre-translation, quality"
"$build/bench/memory_bench" --benchmark_color=false

echo "== spelling, offscreen"
"$build/bench/spelling_bench" --benchmark_color=false

echo "== Update from Template on gcc's French catalog, 1,500 sources changed, against msgmerge alone"
gcc_po=../shared/catalogs/gcc-fr.po
if [ -f "$gcc_po" ]; then
  "$(oracle_python)" tests/oracle/older_template.py "$gcc_po" "$work/gcc.pot" 1500 40 >/dev/null
  "$build/bench/update_bench" "$gcc_po" "$work/gcc.pot" --benchmark_color=false
else
  echo "($gcc_po not found: left out)"
fi

echo "== whole process: po_roundtrip against msgcat on a 2001-entry catalog"
"$build/tests/catalogs/make_catalog" generated 2001 >"$work/in.po"
hyperfine --warmup 3 --min-runs 20 --export-json "$work/roundtrip.json" -N \
  "$build/bench/po_roundtrip $work/in.po $work/out1.po" "msgcat -o $work/out2.po $work/in.po" >/dev/null
python3 - "$work/roundtrip.json" <<'PY'
import json, sys
ours, theirs = (r["mean"] for r in json.load(open(sys.argv[1]))["results"])
ratio = theirs / ours
print(f"po_roundtrip {ours*1000:.2f} ms, msgcat {theirs*1000:.2f} ms: "
      f"{ratio:.1f} times faster   target >= 10  {'met' if ratio >= 10 else 'MISSED'}")
PY

echo "== start until the main window is shown, under Xvfb"
printf '# Translation configuration File\r\nLanguage=Arabic\r\nCharset=UTF-8\r\nRight To Left=True\r\n' \
  > "$work/Trans.cfg"
times=()
for run in $(seq 1 15); do
  start=$(date +%s%N)
  (cd "$work" && exec "$OLDPWD/$build/ui/translate" >/dev/null 2>&1) &
  pid=$!
  # xdotool's own --sync looks only every half second, which would hide the
  # figure; asking it again and again finds the window within a few ms.
  until xdotool search --onlyvisible --name '^Translate$' >/dev/null 2>&1; do
    sleep 0.002
  done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  [ "$run" -gt 3 ] && times+=($(((end - start) / 1000000)))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "start to window shown: median ${median} ms of ${#times[@]} runs   target < 150 ms  $([ "$median" -lt 150 ] && echo met || echo MISSED)"
