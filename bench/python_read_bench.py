#!/usr/bin/env python3
"""Speed of the tracto Python module, run by hand:

  PYTHONPATH=build/python /usr/bin/python3 bench/python_read_bench.py [--rounds 100] [--cli-rounds 3]

1. Every SPC, JCAMP and OPUS file of ../shared/fixtures read `rounds` times by tracto.read
   (one thread, then a pool of two threads), beside the same files converted by tracto-cli
   processes (`cli-rounds` times: a process per file costs far more than a read): files/s.
2. A table of 10^6 xy pairs read by tracto.read (the xy format: read, sorted and put onto
   the spectrum's grid), numpy.loadtxt and pandas.read_csv in one run, taking turns (best
   of --table-rounds).

Wall-clock and processor time are both given: on a machine shared with other work the
processor time is the fairer figure (tracto-cli's: that of its processes).
"""
import argparse
import concurrent.futures
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np

import tracto

ROOT = pathlib.Path(__file__).resolve().parents[1]


def fixture_files(fixtures):
    files = []
    for folder in ("spc", "jcamp", "opus"):
        d = fixtures / folder
        if d.is_dir():
            files += sorted(p for p in d.iterdir() if p.is_file())
    return files


def read_or_refuse(path):
    try:
        return len(tracto.read(path))
    except (tracto.Error, ValueError):
        return 0


def bench_files(files, rounds, cli_rounds, cli):
    readable = [p for p in files if read_or_refuse(p)]
    print(f"{len(files)} SPC/JCAMP/OPUS fixtures ({len(readable)} readable; the refused ones are read too)")
    start, cpu = time.perf_counter(), time.process_time()
    for _ in range(rounds):
        for p in files:
            read_or_refuse(p)
    elapsed, cpu = time.perf_counter() - start, time.process_time() - cpu
    one_thread, one_thread_cpu = rounds * len(files) / elapsed, rounds * len(files) / cpu
    print(f"  tracto.read, 1 thread:     {one_thread:9.0f} files/s  ({rounds} x {len(files)} files in {elapsed:.2f} s; "
          f"{one_thread_cpu:.0f} files per processor second)")
    start = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(read_or_refuse, files * rounds))
    elapsed = time.perf_counter() - start
    print(f"  tracto.read, 2 threads:    {rounds * len(files) / elapsed:9.0f} files/s")
    if not cli:
        return
    env = {**os.environ, "QT_QPA_PLATFORM": "offscreen"}
    with tempfile.TemporaryDirectory() as tmp:
        start, before = time.perf_counter(), os.times()
        for _ in range(cli_rounds):
            for p in files:
                subprocess.run([cli, "convert", str(p), os.path.join(tmp, "out.xy")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed, after = time.perf_counter() - start, os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    per_second, per_cpu = cli_rounds * len(files) / elapsed, cli_rounds * len(files) / cpu
    print(f"  tracto-cli convert:        {per_second:9.1f} files/s  ({cli_rounds} x {len(files)} processes; "
          f"{per_cpu:.0f} files per processor second)")
    print(f"  tracto.read / tracto-cli:  {one_thread / per_second:9.0f} x (wall clock), "
          f"{one_thread_cpu / per_cpu:.0f} x (processor time)")


def best_of(n, f):
    """(best wall-clock seconds, best processor seconds, result)"""
    best, best_cpu, result = None, None, None
    for _ in range(n):
        start, cpu = time.perf_counter(), time.process_time()
        result = f()
        elapsed, cpu = time.perf_counter() - start, time.process_time() - cpu
        best = elapsed if best is None else min(best, elapsed)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    return best, best_cpu, result


def bench_table(points, rounds):
    try:
        import pandas
    except ImportError:
        pandas = None
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "table.xy")
        x = np.linspace(400.0, 4000.0, points)
        y = np.sin(x / 100.0) * np.exp(-x / 3000.0)
        np.savetxt(path, np.column_stack([x, y]), fmt="%.6f")
        size = os.path.getsize(path) / 1e6
        readers = {
            "tracto.read (xy)": lambda: tracto.read(path, format="xy"),
            "numpy.loadtxt": lambda: np.loadtxt(path),
        }
        if pandas:
            readers["pandas.read_csv"] = lambda: pandas.read_csv(path, sep=" ", header=None, names=["x", "y"])
        # The readers take turns, so a change in the machine's load touches them alike.
        best = {name: (None, None, None) for name in readers}
        for _ in range(rounds):
            for name, read in readers.items():
                wall, cpu, result = best_of(1, read)
                w, c, _ = best[name]
                best[name] = (wall if w is None else min(w, wall), cpu if c is None else min(c, cpu), result)
        print(f"a table of {points} xy pairs ({size:.0f} MB of text), best of {rounds} taking turns:")
        print("                             wall ms   processor ms")
        for name, (wall, cpu, result) in best.items():
            print(f"  {name + ':':26} {wall * 1000:7.0f}   {cpu * 1000:7.0f}  ({len(result)} "
                  f"{'grid points' if name.startswith('tracto') else 'rows'})")
        if not pandas:
            print("  pandas.read_csv:           (pandas is not installed)")
            return
        t_tracto, c_tracto, _ = best["tracto.read (xy)"]
        t_numpy, c_numpy, _ = best["numpy.loadtxt"]
        t_pandas, c_pandas, _ = best["pandas.read_csv"]
        print(f"  tracto.read faster than pandas {t_pandas / t_tracto:.1f} x (wall), {c_pandas / c_tracto:.1f} x "
              f"(processor); than numpy {t_numpy / t_tracto:.1f} x, {c_numpy / c_tracto:.1f} x")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--cli-rounds", type=int, default=3)
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--table-rounds", type=int, default=7)
    parser.add_argument("--fixtures", type=pathlib.Path, default=ROOT.parent / "shared" / "fixtures")
    parser.add_argument("--cli", default=str(ROOT / "build" / "apps" / "tracto-cli" / "tracto-cli"))
    a = parser.parse_args()
    files = fixture_files(a.fixtures)
    if files:
        bench_files(files, a.rounds, a.cli_rounds, a.cli if os.path.exists(a.cli) else None)
    else:
        print(f"no fixtures in {a.fixtures}: the file figures are left out")
    bench_table(a.points, a.table_rounds)


if __name__ == "__main__":
    sys.exit(main())
