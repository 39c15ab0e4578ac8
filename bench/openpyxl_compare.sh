#!/usr/bin/env bash
# Run by hand: reads the benchmark's 100,000 × 10 workbook with workbook_files_bench and with
# openpyxl (Debian's python3-openpyxl, read-only mode, every cell's value) and prints both
# times and their ratio. Usage: bench/openpyxl_compare.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dpkg-query -W -f='${Status}' python3-openpyxl 2>/dev/null | grep -q "install ok installed" || {
  echo "python3-openpyxl is not installed (apt-get install python3-openpyxl)"; exit 2; }
cmake --build "$build" --target workbook_files_bench >/dev/null
file=$(mktemp --suffix=.xlsx)
trap 'rm -f "$file"' EXIT
ours=$(WORKBOOK_BENCH_FILE="$file" "$build/bench/workbook_files_bench" --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_read_xlsx/ {print $3 " ms wall, " $4 " ms CPU"}')
theirs=$(/usr/bin/python3 - "$file" <<'PY'
import sys, time
import openpyxl
best = None
for _ in range(3):
    start = time.perf_counter()
    book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=False)
    cells = sum(1 for row in book.active.iter_rows(values_only=True) for v in row if v is not None)
    book.close()
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"{best * 1000:.0f}")
PY
)
echo "read_xlsx:         ${ours} (mean of 3)"
echo "openpyxl read-only: ${theirs} ms (best of 3)"
awk -v a="${ours%% ms*}" -v b="$theirs" 'BEGIN { printf "ratio openpyxl / ours (wall): %.1f\n", b / a }'
