#!/usr/bin/python3
"""Scores the curve finding alone, inside the true frame, per stratum.

    /usr/bin/python3 bench/digitize_auto/score_curves.py FIGDIR [--probe build/bench/auto_curves_probe]

A figure succeeds when every true series is found (by legend name, else by colour, else by
tracing it: median |dy| within the limit), none is
spurious, each found series has its 95th percentile |dy| <= 1 % of the frame height in pixels
and covers >= 95 % of the true x span (markers: each true marker has a found one within 1 %).
Also: named = every series of a figure with a legend got its name; rms_px over the matched
series; seconds of the curve finding per figure (without the OCR).
"""
import argparse
import glob
import json
import math
import os
import subprocess
import sys
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from score import strata  # noqa: E402


def t_of(v, log):
    return math.log10(v) if log else v


def to_pixels(truth, s):
    ax, ay = truth["x"], truth["y"]
    pts = []
    for x, y in zip(s["x"], s["y"]):
        if (ax["log"] and x <= 0) or (ay["log"] and y <= 0):
            continue
        pts.append((ax["p0"] + ax["p1"] * t_of(x, ax["log"]), ay["p0"] + ay["p1"] * t_of(y, ay["log"])))
    return sorted(pts)


def colour_dist(a, b):
    a, b = a.lstrip("#"), b.lstrip("#")
    return math.sqrt(sum((int(a[i:i + 2], 16) - int(b[i:i + 2], 16)) ** 2 for i in (0, 2, 4)))


def errors(truth_px, found, markers):
    if markers:
        d = [min(math.hypot(tx - fx, ty - fy) for fx, fy in found) for tx, ty in truth_px] if found else [1e9]
        return d, 1.0
    d = []
    cols = set()
    xs = [p[0] for p in truth_px]
    for fx, fy in found:
        for i in range(1, len(truth_px)):
            (x0, y0), (x1, y1) = truth_px[i - 1], truth_px[i]
            if x0 <= fx <= x1 and x1 > x0:
                d.append(abs(fy - (y0 + (y1 - y0) * (fx - x0) / (x1 - x0))))
                cols.add(int(math.floor(fx + 0.5)))  # not round(): half-pixel points (two-pixel runs) fall both ways
                break
    span = max(xs) - min(xs) if xs else 0
    return d, (len(cols) / span if span > 1 else 1.0)


def inside(truth, pts):
    f = truth["frame"]
    return [p for p in pts if f[0] <= p[0] <= f[2] and f[1] <= p[1] <= f[3]]


def score_figure(truth, found):
    """(ok, named, rms, causes): causes name what went wrong, one per fault."""
    # Markers outside the frame are clipped away: not to be found.
    series = [dict(s, px=(inside(truth, to_pixels(truth, s)) if s["style"] == "markers" else to_pixels(truth, s)))
              for s in truth["series"]]
    left = list(range(len(found)))
    match = {}
    for k, s in enumerate(series):
        for j in left:
            if found[j]["name"].strip().lower() == s["name"].strip().lower() and s["name"]:
                match[k] = j
                left.remove(j)
                break
    for k, s in enumerate(series):
        if k in match or not left:
            continue
        j = min(left, key=lambda j: colour_dist(found[j]["colour"], s["colour"]))
        if colour_dist(found[j]["colour"], s["colour"]) < 80:
            match[k] = j
            left.remove(j)
    f = truth["frame"]
    limit = 0.01 * (f[3] - f[1])
    # JPEG's halved chroma pales a thin line's colour: a found curve left over that traces a
    # series left over (median |dy| within the limit) is that series.
    for k, s in enumerate(series):
        if k in match or not left:
            continue
        def median_dy(j):
            d, _ = errors(s["px"], found[j]["pixels"], s["style"] == "markers")
            return sorted(d)[len(d) // 2] if d else 1e9
        j = min(left, key=median_dy)
        if median_dy(j) <= limit:
            match[k] = j
            left.remove(j)
    causes = []
    for k, s in enumerate(series):
        if k not in match:
            causes.append("missed %s %s" % (s["style"], "black" if s["colour"] == "#000000" else "colour"))
    for j in left:
        causes.append("spurious %s" % found[j]["style"])
    ok = not causes
    sq, n = 0.0, 0
    named = all(k in match and found[match[k]]["name"].strip().lower() == s["name"].strip().lower()
                for k, s in enumerate(series))
    for k, j in match.items():
        d, cover = errors(series[k]["px"], found[j]["pixels"], series[k]["style"] == "markers")
        d = sorted(d)
        st = series[k]["style"]
        if not d:
            ok = False
            causes.append("no points %s" % st)
            continue
        p95 = d[min(len(d) - 1, int(0.95 * len(d)))]
        if p95 > limit:
            causes.append("dy %s" % st)
        if cover < 0.95:
            causes.append("coverage %s" % st)
        if p95 > limit or cover < 0.95:
            ok = False
        sq += sum(e * e for e in d if e < 1e8)
        n += len(d)
    flagged = any(c.get("unsure") for c in found)
    return ok, named, (math.sqrt(sq / n) if n else None), causes, flagged


def curve_strata(truth):
    s = truth["stratum"]
    out = strata(truth)
    styles = {x["style"] for x in truth["series"]}
    for st in sorted(styles):
        out.append("style=" + st)
    out.append("curves=%d" % len(truth["series"]))
    return out


def run_probe(args, figs):
    chunks = [figs[i::args.jobs] for i in range(args.jobs)]
    extra = ["--words-cache", args.words_cache] if args.words_cache else []
    if args.words_cache:
        os.makedirs(args.words_cache, exist_ok=True)
    procs = [subprocess.Popen([args.probe] + extra + c, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              encoding="utf-8", errors="replace") for c in chunks if c]
    lines = []
    for p in procs:
        lines += p.communicate()[0].splitlines()
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("figdir")
    ap.add_argument("--probe", default="build/bench/auto_curves_probe")
    ap.add_argument("--words-cache", help="keep the OCR's words of each figure here (faster re-runs)")
    ap.add_argument("--failures", action="store_true", help="print each failed figure and why")
    ap.add_argument("--jobs", type=int, default=1)
    args = ap.parse_args()
    figs = sorted(f for f in glob.glob(os.path.join(args.figdir, "fig_*.*")) if not f.endswith(".json"))
    rows = defaultdict(lambda: {"n": 0, "ok": 0, "named": 0, "legend": 0, "sq": 0.0, "m": 0, "sec": 0.0,
                                "silent": 0, "doubted": 0})
    causes_all = defaultdict(int)
    worst = 0.0
    for line in sorted(run_probe(args, figs)):
        r = json.loads(line)
        truth = json.load(open(os.path.splitext(r["file"])[0] + ".json"))
        if truth["stratum"]["generator"] == "none":
            continue
        ok, named, rms, causes, flagged = score_figure(truth, r["curves"])
        worst = max(worst, r["curve_seconds"])
        for c in set(causes):
            causes_all[c] += 1
        if args.failures and not ok:
            print("%s %s%s" % (os.path.basename(r["file"]), ", ".join(causes), " (flagged)" if flagged else ""))
        has_legend = truth["stratum"].get("legend") not in (None, "none")
        for s in curve_strata(truth):
            row = rows[s]
            row["n"] += 1
            row["ok"] += ok
            row["silent"] += not ok and not flagged
            row["doubted"] += ok and flagged
            row["legend"] += has_legend
            row["named"] += named and has_legend
            row["sec"] += r["curve_seconds"]
            if rms is not None:
                row["sq"] += rms * rms
                row["m"] += 1
    # silent: failed without a doubt said; doubted: right but with a doubt said
    print("%-24s %5s %8s %8s %8s %8s %8s %8s" % ("stratum", "n", "curves", "silent", "doubted", "named", "rms_px",
                                                 "s/fig"))
    for s in sorted(rows, key=lambda s: (s != "all", s)):
        r = rows[s]
        print("%-24s %5d %7.1f%% %7.1f%% %7.1f%% %7.1f%% %8.2f %8.3f" % (
            s, r["n"], 100.0 * r["ok"] / r["n"], 100.0 * r["silent"] / r["n"], 100.0 * r["doubted"] / r["n"],
            100.0 * r["named"] / r["legend"] if r["legend"] else float("nan"),
            math.sqrt(r["sq"] / r["m"]) if r["m"] else float("nan"), r["sec"] / r["n"]))
    print("slowest curve finding: %.3f s" % worst)
    print("figures failing by cause:")
    for c, k in sorted(causes_all.items(), key=lambda x: -x[1]):
        print("  %-28s %4d" % (c, k))


if __name__ == "__main__":
    sys.exit(main())
