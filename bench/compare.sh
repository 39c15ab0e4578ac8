#!/usr/bin/env bash
# Run by hand (not in CI: a shared machine is noisy). Every side-by-side comparison in one
# go, one table: our time, the peer's on the same input, and how many times faster we are.
#   bench/compare.sh [BUILD_DIR]      (default build; configured with TRACTO_BENCH=ON)
# Times are the best wall times of several runs. Missing peers are installed first (Debian
# packages through apt-get, SheetJS through npm for bench/xlsx_compare.sh). Peak memory of
# the xy and JCAMP imports follows the table.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${COMPARE_REPETITIONS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=1

# ---- Peers ------------------------------------------------------------------------------
missing=()
for p in python3-pandas python3-matplotlib python3-openpyxl libfast-float-dev libmuparser-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing ${missing[*]} ..."
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y "${missing[@]}" >/dev/null
  cmake -S . -B "$build" >/dev/null  # fast_float and muparser are found at configure time
fi

targets=(spectra_bench jcamp_bench formula_bench import_rss capture_bench pixel_pass_bench graphics_bench)
echo "Building ${targets[*]} ..."
nice -n 5 cmake --build "$build" --target "${targets[@]}" >/dev/null
bin=$build/bench

# best_ms BINARY FILTER NAME: the best wall time (ms) of the benchmark NAME over the runs.
best_ms() {
  "$1" --benchmark_filter="$2" --benchmark_repetitions="$reps" --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$3\"" '$1 == name {
        t = $3; u = $5; gsub(/"/, "", u)
        if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
        if (best == "" || t < best) best = t }
      END { if (best == "") print "-"; else printf "%.1f\n", best }'
}

rows=()
row() { rows+=("$1|$2|$3|$4"); }

# ---- xy import: 10^6 unordered lines, against pandas read_csv + sort_values --------------
xy=$work/million.xy
ours=$(SPECTRA_BENCH_FILE=$xy best_ms "$bin/spectra_bench" random_order 'import_xy_million/random_order/real_time')
peer=$(/usr/bin/python3 bench/spectra_pandas.py "$xy" | sed -n 's/.*: \([0-9.]*\) ms.*/\1/p')
row "xy import, 10^6 unordered lines (ms)" "$ours" "pandas read_csv+sort_values" "$peer"

# ---- JCAMP DIFDUP, 10^6 points, against fast_float over the same numbers as plain text ---
jdx=$work/difdup.jdx
csv=$(JCAMP_BENCH_FILE=$jdx "$bin/jcamp_bench" --benchmark_repetitions="$reps" --benchmark_format=csv 2>/dev/null)
pick() { awk -F, -v name="\"$1\"" '$1 == name { t = $3; if (best == "" || t < best) best = t }
  END { if (best == "") print "-"; else printf "%.1f\n", best }' <<<"$csv"; }
fast_float_name=fast_float_plain_text
grep -q '"fast_float_plain_text"' <<<"$csv" || fast_float_name=from_chars_plain_text
row "JCAMP DIFDUP decode, 10^6 points (ms)" "$(pick read_difdup)" "${fast_float_name%_plain_text} plain text" \
  "$(pick "$fast_float_name")"

# ---- Formula, 10^6 points, against muparser's bulk mode (one thread) ---------------------
ours=$(best_ms "$bin/formula_bench" formula_recalculate_points formula_recalculate_points)
peer=$(best_ms "$bin/formula_bench" muparser_bulk muparser_bulk)
# ms for 10^6 points = ns per point
row "formula SIN(X/100)*EXP(-X/2000)+0.1*Y (ns/point)" "$ours" "muparser bulk" "$peer"

# ---- xlsx read, against openpyxl and SheetJS (written beside this script when it lands) ---
if [ -f bench/xlsx_compare.sh ]; then
  # SheetJS from npm into a cache of its own, found by node through NODE_PATH.
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/tracto-bench
  if command -v npm >/dev/null && [ ! -d "$cache/node_modules/xlsx" ]; then
    echo "Installing SheetJS (npm xlsx) into $cache ..."
    mkdir -p "$cache" && npm install --prefix "$cache" xlsx >/dev/null 2>&1 || echo "npm install xlsx failed"
  fi
  export NODE_PATH=$cache/node_modules${NODE_PATH:+:$NODE_PATH}
  # Its lines "row|work|ours|peer|peer time" join the table; the rest is shown as it is.
  if xlsx_out=$(bash bench/xlsx_compare.sh "$build" 2>&1); then
    while IFS= read -r line; do
      if [[ $line == row\|* ]]; then
        IFS='|' read -r _ w o p pt <<<"$line"
        row "$w" "$o" "$p" "$pt"
      else
        xlsx_notes+=("$line")
      fi
    done <<<"$xlsx_out"
  else
    row "xlsx read" "-" "bench/xlsx_compare.sh failed" "-"
  fi
else
  row "xlsx read" "-" "(bench/xlsx_compare.sh absent: skipped)" "-"
fi

# ---- Digitize a 4000 x 3000 picture, against one plain pass over its pixels -------------
ours=$(best_ms "$bin/capture_bench" digitize_picture 'digitize_picture/real_time')
peer=$(best_ms "$bin/pixel_pass_bench" plain_pixel_pass 'plain_pixel_pass/real_time')
row "digitize 4000x3000 picture (ms)" "$ours" "plain C++ pixel pass" "$peer"

# ---- Plot of 10^4 points into 1920 x 1080, against matplotlib's Agg ---------------------
ours=$(best_ms "$bin/graphics_bench" 'BM_spectrum_1920x1080$' BM_spectrum_1920x1080)
peer=$(/usr/bin/python3 - "$reps" <<'PY'
import math, sys, time
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
n = 10000
x = [400 + 3600 * i / (n - 1) for i in range(n)]
y = [0.5 + 0.4 * math.sin(i * 0.01) * math.cos(i * 0.0007) + 0.02 * math.sin(i * 1.3) for i in range(n)]
best = None
for _ in range(int(sys.argv[1])):
    start = time.perf_counter()
    fig = plt.figure(figsize=(19.2, 10.8), dpi=100)
    ax = fig.add_subplot()
    ax.plot(x, y, linewidth=1)
    ax.grid(True)
    ax.set_xlabel("Wavenumber [1/cm]")
    ax.set_ylabel("Reflectance")
    fig.canvas.draw()
    plt.close(fig)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"{best * 1000:.1f}")
PY
)
row "plot of 10^4 points, 1920x1080 (ms)" "$ours" "matplotlib Agg" "$peer"

# ---- The table ------------------------------------------------------------------------------
echo
printf '%-50s %10s  %-34s %10s %8s\n' "work" "ours" "peer" "peer" "ratio"
printf '%-50s %10s  %-34s %10s %8s\n' "----" "----" "----" "----" "-----"
for r in "${rows[@]}"; do
  IFS='|' read -r w o p pt <<<"$r"
  ratio=$(awk -v o="$o" -v p="$pt" 'BEGIN { if (o + 0 > 0 && p + 0 > 0) printf "%.2fx", p / o; else print "-" }')
  printf '%-50s %10s  %-34s %10s %8s\n' "$w" "$o" "$p" "$pt" "$ratio"
done
echo "(ratio = peer / ours: above 1 we are faster; best of $reps wall times; load average $(cut -d' ' -f1-3 /proc/loadavg))"
if [ -n "${xlsx_notes+x}" ]; then
  echo
  printf '%s\n' "${xlsx_notes[@]}"
fi

# ---- Peak memory ---------------------------------------------------------------------------
echo
echo "Peak memory of one import (growth of the resident size over the file's size):"
echo "  xy:    $("$bin/import_rss" xy "$xy")"
echo "  JCAMP: $("$bin/import_rss" jcamp "$jdx")"
