#!/usr/bin/python3
"""Scores automatic digitizing on the figures of make_figures.py, per stratum.

    /usr/bin/python3 bench/digitize_auto/score.py FIGDIR [--cli build/apps/tracto-cli/tracto-cli]
        [--probe build/bench/auto_axes_probe] [--jobs 1] [--limit N]

Calibration comes from the probe (one JSON line per figure with each axis's fit), which runs
find_axes alone; zero-click success from `tracto-cli digitize FIG --auto --output-dir D`, whose
xy files are matched to the true series by legend name, then by colour, then by the smallest
error. Either is skipped when its program is missing or does not know --auto.

Measures per stratum:
  calib     lin/log right and every labelled tick within 0.5 px on both axes (of the marks'
            average place: matplotlib draws them half a pixel after its transform)
  zero      calibrated, every series found, none spurious, 95th percentile |dy| <= 1 % of the
            axis range (log10 on a log axis), >= 95 % of the x span covered
  rms_px    RMS of the y error in pixels over the matched series
  silent    a result given without abstaining that is wrong (an axis accepted off by more than
            0.5 px or with the wrong model; a written series with its p95 over 1 %; any axis
            accepted on a figure without axes; a curve the CLI marks "unsure" is no silent failure)
  s/fig     seconds per figure (probe + cli, wall clock)
  cpu/fig   processor seconds per figure of the axis finder (in the probe)
"""
import argparse
import glob
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor


PROBE_RESULTS = {}


def t_of(v, log):
    if log:
        return math.log10(v) if v > 0 else float("nan")
    return v


def calib_ok(truth_axis, ticks, fit):
    """fit: {"ok", "log", "a", "b"} with t(value) = a + b * pixel."""
    if not fit or not fit.get("ok"):
        return False
    if bool(fit["log"]) != bool(truth_axis["log"]) or fit["b"] == 0:
        return False
    for tk in ticks:
        v, px = tk[0], tk[-1]  # where the marks are drawn on average
        t = t_of(v, truth_axis["log"])
        found = (t - fit["a"]) / fit["b"]
        if not abs(found - px) <= 0.5:
            return False
    # A figure whose truth has < 2 labelled ticks: compare at the frame ends instead.
    if len(ticks) < 2:
        return False
    return True


def read_xy(path):
    pts = []
    with open(path, errors="replace") as f:
        for line in f:
            parts = re.split(r"[\s,;]+", line.strip())
            if len(parts) < 2:
                continue
            try:
                pts.append((float(parts[0]), float(parts[1])))
            except ValueError:
                continue
    return pts


def hex_in(name):
    m = re.search(r"#?([0-9a-fA-F]{6})", name)
    return m.group(1).lower() if m else None


def colour_dist(h1, h2):
    a = [int(h1[i:i + 2], 16) for i in (0, 2, 4)]
    b = [int(h2[i:i + 2], 16) for i in (0, 2, 4)]
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))


def series_error(truth, s, pts):
    """p95 |dy| as a fraction of the y range, rms in px, x coverage of the true span."""
    xl, yl = truth["x"]["log"], truth["y"]["log"]
    tx = [t_of(v, xl) for v in s["x"]]
    ty = [t_of(v, yl) for v in s["y"]]
    ys = [t_of(v, yl) for v in (truth["yrange"])]
    yrange = abs(ys[1] - ys[0]) or 1.0
    order = sorted(range(len(tx)), key=lambda i: tx[i])
    tx = [tx[i] for i in order]
    ty = [ty[i] for i in order]
    errs = []
    fx = []
    for x, y in pts:
        px_, py_ = t_of(x, xl), t_of(y, yl)
        if math.isnan(px_) or math.isnan(py_):
            errs.append(float("inf"))
            continue
        if s["style"] == "markers":
            # nearest marker in pixel space
            best = min(range(len(tx)), key=lambda i: (
                (tx[i] - px_) * truth["x"]["p1"]) ** 2 + ((ty[i] - py_) * truth["y"]["p1"]) ** 2)
            errs.append(abs(ty[best] - py_))
            fx.append(tx[best])
            continue
        if px_ < tx[0] or px_ > tx[-1]:
            errs.append(float("inf"))
            continue
        lo, hi = 0, len(tx) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if tx[mid] <= px_:
                lo = mid
            else:
                hi = mid
        w = (px_ - tx[lo]) / ((tx[hi] - tx[lo]) or 1.0)
        errs.append(abs(ty[lo] + w * (ty[hi] - ty[lo]) - py_))
        fx.append(px_)
    if not errs:
        return float("inf"), float("inf"), 0.0
    errs_sorted = sorted(errs)
    p95 = errs_sorted[min(len(errs) - 1, int(math.ceil(0.95 * len(errs))) - 1)] / yrange
    finite = [e for e in errs if math.isfinite(e)]
    rms = math.sqrt(sum((e * abs(truth["y"]["p1"])) ** 2 for e in finite) / len(finite)) \
        if finite else float("inf")
    span = (tx[-1] - tx[0]) or 1.0
    cover = ((max(fx) - min(fx)) / span) if fx else 0.0
    if s["style"] == "markers":
        cover = len(set(fx)) / len(tx)
    return p95, rms, cover


def zero_click(truth, outdir, calibrated):
    files = sorted(glob.glob(os.path.join(outdir, "*")))
    found = [(os.path.basename(f), read_xy(f)) for f in files if os.path.isfile(f)]
    found = [(n, p) for n, p in found if p]
    series = truth["series"]
    if not series:
        return {"ok": not found and not calibrated, "rms": None, "wrong": bool(found)}
    left = list(range(len(found)))
    match = {}
    for k, s in enumerate(series):  # by legend name
        for j in left:
            stem = os.path.splitext(found[j][0])[0]
            if stem.strip().lower() == s["name"].strip().lower() or \
               re.sub(r"[^a-z0-9]+", "", stem.lower()) == re.sub(r"[^a-z0-9]+", "",
                                                                 s["name"].lower()):
                match[k] = j
                left.remove(j)
                break
    for k, s in enumerate(series):  # by colour
        if k in match:
            continue
        cands = [(colour_dist(hex_in(found[j][0]), s["colour"][1:]), j) for j in left
                 if hex_in(found[j][0])]
        if cands:
            d, j = min(cands)
            if d < 60:
                match[k] = j
                left.remove(j)
    for k, s in enumerate(series):  # by the smallest error
        if k in match or not left:
            continue
        best = min(left, key=lambda j: series_error(truth, s, found[j][1])[0])
        match[k] = best
        left.remove(best)
    ok = calibrated and len(match) == len(series) and not left
    wrong = False
    sq, n = 0.0, 0
    for k, j in match.items():
        p95, rms, cover = series_error(truth, series[k], found[j][1])
        if not p95 <= 0.01:
            wrong = True
            ok = False
        if cover < 0.95:
            ok = False
        if math.isfinite(rms):
            sq += rms * rms * len(found[j][1])
            n += len(found[j][1])
    return {"ok": ok, "rms": math.sqrt(sq / n) if n else None, "wrong": wrong}


def cli_knows_auto(cli):
    if not cli or not os.path.exists(cli):
        return False
    out = subprocess.run([cli, "digitize", "--help"], capture_output=True, text=True, encoding="cp1252", errors="replace")
    return "--auto" in out.stdout + out.stderr


def run_one(args, fig, use_cli):
    truth = json.load(open(os.path.splitext(fig)[0] + ".json"))
    res = {"fig": fig, "truth": truth, "seconds": 0.0}
    if args.probe_results:
        res["probe"] = PROBE_RESULTS.get(os.path.basename(fig))
        if res["probe"]:
            res["seconds"] += res["probe"]["seconds"]
    elif args.probe and os.path.exists(args.probe):
        t0 = time.time()
        try:
            out = subprocess.run([args.probe, fig], capture_output=True, text=True, timeout=120)
        except (OSError, subprocess.SubprocessError) as e:
            out = subprocess.CompletedProcess([], 1, "", str(e))
        res["seconds"] += time.time() - t0
        try:
            res["probe"] = json.loads(out.stdout.strip().splitlines()[-1])
        except (ValueError, IndexError):
            res["probe"] = None
    if use_cli:
        d = tempfile.mkdtemp(prefix="digitize_auto_")
        t0 = time.time()
        out = subprocess.run([args.cli, "digitize", fig, "--auto", "--output-dir", d],
                             capture_output=True, text=True, encoding="cp1252", errors="replace", timeout=120)
        res["seconds"] += time.time() - t0
        res["cli_rc"] = out.returncode
        res["cli_out"] = out.stdout + out.stderr
        res["zero"] = zero_click(dict(truth, yrange=yrange(truth)), d,
                                 out.returncode == 0) if truth["series"] or True else None
        shutil.rmtree(d, ignore_errors=True)
    return res


def yrange(truth):
    if not truth["y"]:
        return [0, 1]
    p = truth["y"]
    f = truth["frame"]
    lo = (f[3] - p["p0"]) / p["p1"]
    hi = (f[1] - p["p0"]) / p["p1"]
    if p["log"]:
        return [10 ** lo, 10 ** hi]
    return [lo, hi]


def strata(truth):
    s = truth["stratum"]
    if s["generator"] == "none":
        return ["all", "no axes"]
    clean = s["format"] == "png"
    out = ["all", "clean png" if clean else "degraded (jpeg)", "scale=" + s["scale"],
           "gen=" + s["generator"], "format=" + s["format"], "grid=" + str(s["grid"]).lower(),
           "legend=" + s["legend"], "font=" + s["font"], "label=" + s["label"],
           "dpi=%d" % s["dpi"], "ticks=" + s["ticks"] + ("+mirror" if s["mirror"] else "")]
    if s["scale"] != "linlin":
        out.append("log axes")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("figdir")
    ap.add_argument("--cli", default="build/apps/tracto-cli/tracto-cli")
    ap.add_argument("--probe", default="build/bench/auto_axes_probe")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--failures", action="store_true", help="list the failed figures")
    ap.add_argument("--probe-results", help="the probe's JSON lines from an earlier run "
                    "(auto_axes_probe FIGDIR/fig_*.png FIGDIR/fig_*.jpg > FILE)")
    args = ap.parse_args()
    if args.probe_results:
        for line in open(args.probe_results):
            try:
                o = json.loads(line)
            except ValueError:
                continue
            PROBE_RESULTS[os.path.basename(o["file"])] = o
    figs = sorted(f for f in glob.glob(os.path.join(args.figdir, "fig_*.*"))
                  if not f.endswith(".json"))
    if args.limit:
        figs = figs[:args.limit]
    use_cli = cli_knows_auto(args.cli)
    if not use_cli:
        print("note: %s has no digitize --auto; zero-click not scored" % args.cli)
    if not args.probe_results and not (args.probe and os.path.exists(args.probe)):
        print("note: no probe at %s; calibration not scored" % args.probe)
    with ThreadPoolExecutor(max(1, args.jobs)) as ex:
        results = list(ex.map(lambda f: run_one(args, f, use_cli), figs))

    agg = defaultdict(lambda: defaultdict(float))
    failures = []
    for r in results:
        truth = r["truth"]
        p = r.get("probe")
        row = {}
        if p is not None or "probe" in r:
            if truth["x"] is None:
                ok = bool(p) and not (p["x"]["ok"] or p["y"]["ok"])
                silent = bool(p) and (p["x"]["ok"] or p["y"]["ok"])
                xok = yok = ok
            else:
                xok = bool(p) and calib_ok(truth["x"], truth["xticks"], p["x"])
                yok = bool(p) and calib_ok(truth["y"], truth["yticks"], p["y"])
                ok = xok and yok
                silent = bool(p) and ((p["x"]["ok"] and not xok) or (p["y"]["ok"] and not yok))
            row["calib"] = ok
            row["silent"] = silent
            if not ok:
                failures.append((os.path.basename(r["fig"]),
                                 "x: " + ("ok" if xok else (p["x"].get("reason") or "wrong")
                                          if p else "probe failed"),
                                 "y: " + ("ok" if yok else (p["y"].get("reason") or "wrong")
                                          if p else "probe failed"),
                                 "SILENT" if silent else ""))
        z = r.get("zero")
        if z is not None:
            row["zero"] = z["ok"] and row.get("calib", True)
            row["silent"] = row.get("silent", False) or (r.get("cli_rc") == 0 and z["wrong"]
                                                          and ", unsure: " not in r.get("cli_out", ""))
            if z["rms"] is not None:
                row["rms"] = z["rms"]
        for s in strata(truth):
            a = agg[s]
            a["n"] += 1
            a["seconds"] += r["seconds"]
            if p and "cpu_seconds" in p:
                a["cpu"] += p["cpu_seconds"]
                a["cpu_n"] += 1
            for k in ("calib", "zero", "silent"):
                if k in row:
                    a[k] += bool(row[k])
                    a[k + "_n"] += 1
            if "rms" in row:
                a["rms_sq"] += row["rms"] ** 2
                a["rms_n"] += 1

    def pct(a, k):
        return "%6.1f%%" % (100.0 * a[k] / a[k + "_n"]) if a[k + "_n"] else "      -"

    print("%-24s %5s %8s %8s %8s %8s %7s %7s" % ("stratum", "n", "calib", "zero", "rms_px",
                                                 "silent", "s/fig", "cpu/fig"))
    order = sorted(agg, key=lambda s: (s != "all", s.split("=")[0], s))
    for s in order:
        a = agg[s]
        rms = "%8.2f" % math.sqrt(a["rms_sq"] / a["rms_n"]) if a["rms_n"] else "       -"
        cpu = "%7.2f" % (a["cpu"] / a["cpu_n"]) if a["cpu_n"] else "      -"
        print("%-24s %5d %8s %8s %s %8s %7.2f %s" % (s, a["n"], pct(a, "calib"), pct(a, "zero"), rms,
                                                     pct(a, "silent"), a["seconds"] / a["n"], cpu))
    if args.failures:
        print("\nfailures:")
        for f in failures:
            print("  " + "  ".join(f))
    return 0


if __name__ == "__main__":
    sys.exit(main())
