#!/usr/bin/env bash
# Run by hand: a 100,000 × 10 numeric .xlsx written by python3-xlsxwriter, read in one run by
# our reader (workbook_files_bench), openpyxl (read-only mode, every value) and SheetJS
# (npm package `xlsx`, installed into a temporary folder); prints wall and processor times
# (best of 3; on a shared machine the processor time is the fairer figure) and the ratios,
# and the peak memory of reading per cell.
# Usage: bench/xlsx_compare.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target workbook_files_bench workbook_read_rss >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/numbers.xlsx"
/usr/bin/python3 - "$file" <<'PY'
import random, sys
import xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1], {"constant_memory": True})
sheet = book.add_worksheet()
rng = random.Random(5)
for r in range(100_000):
    sheet.write_number(r, 0, 400 + r * 0.05)
    for c in range(1, 10):
        sheet.write_number(r, c, rng.uniform(-1000, 1000))
book.close()
PY
ours=$(WORKBOOK_BENCH_READ="$file" "$build/bench/workbook_files_bench" --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_read_xlsx/ {printf "%.0f %.0f\n", $3, $4}')
openpyxl=$(/usr/bin/python3 - "$file" <<'PY'
import sys, time
import openpyxl
best = None
for _ in range(3):
    wall, cpu = time.perf_counter(), time.process_time()
    book = openpyxl.load_workbook(sys.argv[1], read_only=True)
    cells = sum(1 for row in book.active.iter_rows(values_only=True) for v in row if v is not None)
    book.close()
    assert cells == 1_000_000, cells
    t = (time.perf_counter() - wall, time.process_time() - cpu)
    best = t if best is None or t[1] < best[1] else best
print(f"{best[0] * 1000:.0f} {best[1] * 1000:.0f}")
PY
)
sheetjs="- -"
if command -v npm >/dev/null && command -v node >/dev/null; then
  npm install --silent --prefix "$work/js" xlsx >/dev/null 2>&1
  sheetjs=$(NODE_PATH="$work/js/node_modules" node - "$file" <<'JS'
const XLSX = require('xlsx');
let best = null;
for (let i = 0; i < 3; ++i) {
  const wall = process.hrtime.bigint(), cpu = process.cpuUsage();
  const wb = XLSX.readFile(process.argv[2], {dense: true});
  const rows = XLSX.utils.sheet_to_json(wb.Sheets[wb.SheetNames[0]], {header: 1});
  let cells = 0;
  for (const r of rows) for (const v of r) if (v !== undefined) ++cells;
  if (cells !== 1000000) throw new Error('cells: ' + cells);
  const used = process.cpuUsage(cpu);
  const t = [Number(process.hrtime.bigint() - wall) / 1e6, (used.user + used.system) / 1e3];
  if (!best || t[1] < best[1]) best = t;
}
console.log(best[0].toFixed(0) + ' ' + best[1].toFixed(0));
JS
)
fi
read -r ow oc <<<"$ours"
read -r pw pc <<<"$openpyxl"
read -r sw sc <<<"$sheetjs"
printf "%-22s %8s ms wall %8s ms CPU\n" "ours (read_xlsx)" "$ow" "$oc" "openpyxl read-only" "$pw" "$pc" "SheetJS" "$sw" "$sc"
awk -v ow="$ow" -v oc="$oc" -v pw="$pw" -v pc="$pc" -v sw="$sw" -v sc="$sc" 'BEGIN {
  printf "openpyxl / ours: %.1fx wall, %.1fx CPU\n", pw / ow, pc / oc
  if (sw != "-") printf "SheetJS / ours:  %.1fx wall, %.1fx CPU\n", sw / ow, sc / oc }'
# Peak memory of reading, per cell: the resident size's growth over the process before the
# read, into the file-neutral form (read_spreadsheet) and on into the sheet model (as
# tracto-cli and the workbook window take a file; both forms alive while it fills).
for mode in book model; do
  "$build/bench/workbook_read_rss" "$file" "$mode" |
    awk -v m="$mode" '{ printf "peak memory reading (%s): %s bytes per cell\n", m, $(NF - 3) }'
done
# Writing the same 10^6 numbers: ours (write_xlsx) beside openpyxl's write-only mode.
ours_write=$(WORKBOOK_BENCH_READ="$file" "$build/bench/workbook_files_bench" --benchmark_filter=write --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_write_xlsx/ {printf "%.0f %.0f\n", $3, $4}')
openpyxl_write=$(/usr/bin/python3 - "$work/openpyxl.xlsx" <<'PY'
import random, sys, time
import openpyxl
rng = random.Random(5)
rows = [[400 + r * 0.05] + [rng.uniform(-1000, 1000) for _ in range(9)] for r in range(100_000)]
best = None
for _ in range(3):
    wall, cpu = time.perf_counter(), time.process_time()
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet()
    for row in rows:
        sheet.append(row)
    book.save(sys.argv[1])
    t = (time.perf_counter() - wall, time.process_time() - cpu)
    best = t if best is None or t[1] < best[1] else best
print(f"{best[0] * 1000:.0f} {best[1] * 1000:.0f}")
PY
)
read -r oww owc <<<"$ours_write"
read -r pww pwc <<<"$openpyxl_write"
printf "%-22s %8s ms wall %8s ms CPU\n" "ours (write_xlsx)" "$oww" "$owc" "openpyxl write-only" "$pww" "$pwc"
echo "row|xlsx write 100,000 x 10, CPU (ms)|$owc|openpyxl write-only|$pwc"
# For bench/compare.sh: its table rows (processor times, the fairer figure on a shared machine).
echo "row|xlsx read 100,000 x 10, CPU (ms)|$oc|openpyxl read-only|$pc"
[ "$sc" != "-" ] && echo "row|xlsx read 100,000 x 10, CPU (ms)|$oc|SheetJS|$sc"
exit 0
