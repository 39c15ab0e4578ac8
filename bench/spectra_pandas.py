#!/usr/bin/env python3
"""Times pandas.read_csv plus sort_values on the table that spectra_bench writes
(SPECTRA_BENCH_FILE), for comparison with import_xy_file. Needs python3-pandas."""
import sys
import time

import pandas

path = sys.argv[1]
best = None
for _ in range(5):
    start = time.perf_counter()
    frame = pandas.read_csv(path, sep=" ", header=None, names=["x", "y"], dtype="float32")
    frame = frame.sort_values("x", kind="stable")
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"pandas read_csv + sort_values: {best * 1000:.0f} ms (best of 5, {len(frame)} rows)")
