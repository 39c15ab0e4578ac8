#!/usr/bin/python3
"""Benchmark figures for automatic digitizing, with their truth.

Run with Debian's interpreter (matplotlib, numpy, Pillow; gnuplot from gnuplot-nox):
    /usr/bin/python3 bench/digitize_auto/make_figures.py OUTDIR [--count 320] [--seed 30]

Each figure FIG.png / FIG.jpg gets FIG.json:
  stratum   the drawn choices (generator, scales, fonts, label style, dpi, format, ...)
  width, height
  frame     [left, top, right, bottom] of the plot area in image pixels (null: no axes)
  x, y      {"log": bool, "p0": .., "p1": ..}: pixel = p0 + p1 * t(value), t = log10 on a log
            axis; pixel centres are integers, columns from the left, rows from the top
            (null when the figure has no axes)
  xticks, yticks  [[value, pixel, mark pixel], ...] of the labelled ticks inside the frame:
            pixel from the transform; mark pixel where the marks are on average (both
            programs round marks to whole pixels; matplotlib's sit half a pixel later)
  series    [{"name", "colour" "#rrggbb", "style" line|dashed|markers, "x": [...], "y": [...]}]
The same seed gives the same set.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib import ticker  # noqa: E402
from PIL import Image  # noqa: E402

COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b",
           "#e377c2", "#17becf", "#000000", "#bcbd22"]
NAMES = ["alpha", "beta", "gamma", "delta", "sample A", "sample B", "fit", "model",
         "run 1", "run 2", "T = 300 K", "reference"]
MARKERS = ["o", "s", "^", "D", "v", "x", "+"]
DPIS = [72, 100, 120, 150, 200, 300]
FONTS = ["DejaVu Sans", "Liberation Sans", "Liberation Serif", "mathtext"]
FORMATS = ["png", "png", "jpg95", "jpg75", "jpg50"]
SCALES = ["linlin", "semilogx", "semilogy", "loglog"]


def nice_range(rng, log):
    """Data limits: a linear span (maybe negative, maybe small or large) or decades."""
    if log:
        lo = int(rng.integers(-4, 3))
        n = int(rng.integers(3, 7))
        a = 10.0 ** (lo + rng.uniform(-0.3, 0.3))
        b = 10.0 ** (lo + n + rng.uniform(-0.3, 0.3))
        return a, b
    mag = 10.0 ** int(rng.integers(-3, 5))
    kind = rng.integers(0, 4)
    if kind == 0:
        lo, hi = 0.0, rng.uniform(1, 10) * mag
    elif kind == 1:
        c = rng.uniform(-5, 5) * mag
        w = rng.uniform(1, 10) * mag
        lo, hi = c - w, c + w
    elif kind == 2:
        lo = -rng.uniform(1, 10) * mag
        hi = rng.uniform(0, 10) * mag
    else:
        lo = rng.uniform(100, 1000) * mag
        hi = lo + rng.uniform(1, 20) * mag
    return float(lo), float(hi)


def make_curves(rng, n, xlim, ylim, xlog, ylog, styles):
    """n smooth series inside the limits (positive on log axes)."""
    out = []
    tx = (lambda v: np.log10(v)) if xlog else (lambda v: v)
    ix = (lambda t: 10.0 ** t) if xlog else (lambda t: t)
    iy = (lambda t: 10.0 ** t) if ylog else (lambda t: t)
    t0, t1 = tx(xlim[0]), tx(xlim[1])
    u0, u1 = (math.log10(ylim[0]), math.log10(ylim[1])) if ylog else ylim
    for k in range(n):
        style = styles[k]
        m = int(rng.integers(12, 30)) if style == "markers" else int(rng.integers(150, 400))
        s0 = t0 + (t1 - t0) * rng.uniform(0.0, 0.08)
        s1 = t1 - (t1 - t0) * rng.uniform(0.0, 0.08)
        t = np.linspace(s0, s1, m)
        z = (t - s0) / (s1 - s0)
        f = rng.uniform(0.5, 3.0)
        ph = rng.uniform(0, 2 * math.pi)
        kind = rng.integers(0, 3)
        if kind == 0:
            w = 0.5 + 0.35 * np.sin(2 * math.pi * f * z + ph)
        elif kind == 1:
            w = 0.1 + 0.8 * z ** rng.uniform(0.5, 2.5)
            if rng.integers(0, 2):
                w = 1.0 - w
        else:
            c = rng.uniform(0.2, 0.8)
            w = 0.1 + 0.8 * np.exp(-((z - c) / rng.uniform(0.05, 0.3)) ** 2)
        w = np.clip(w + rng.uniform(-0.08, 0.08), 0.03, 0.97)
        u = u0 + (u1 - u0) * w
        out.append((ix(t), iy(u)))
    return out


def mpl_figure(rng, idx, outdir, cfg):
    font = cfg["font"]
    rc = {"axes.unicode_minus": cfg["label"] != "ascii_minus",
          "font.size": float(rng.choice([8, 9, 10, 11, 12, 14]))}
    if font == "mathtext":
        rc.update({"mathtext.fontset": str(rng.choice(["cm", "dejavusans", "stix"])),
                   "font.family": "DejaVu Sans", "axes.formatter.use_mathtext": True})
    else:
        rc["font.family"] = font
    rc["xtick.direction"] = cfg["ticks"]
    rc["ytick.direction"] = cfg["ticks"]
    rc["xtick.top"] = cfg["mirror"]
    rc["ytick.right"] = cfg["mirror"]
    with plt.rc_context(rc):
        w_in = float(rng.uniform(4.0, 8.0))
        h_in = float(rng.uniform(3.0, 6.0))
        dpi = cfg["dpi"]
        if SMALL:
            w_in, h_in = float(rng.uniform(3.6, 4.4)), float(rng.uniform(2.7, 3.3))
        scale = min(1.0, 2200.0 / (max(w_in, h_in) * dpi))
        w_in *= scale
        h_in *= scale
        # Whole pixels: a fractional height would shift every row of the truth.
        w_in, h_in = (round(w_in * dpi) + 1e-6) / dpi, (round(h_in * dpi) + 1e-6) / dpi
        fig = plt.figure(figsize=(w_in, h_in), dpi=dpi)
        ax = fig.add_subplot(111)
        xlog = cfg["scale"] in ("semilogx", "loglog")
        ylog = cfg["scale"] in ("semilogy", "loglog")
        xlim = nice_range(rng, xlog)
        ylim = nice_range(rng, ylog)
        curves = make_curves(rng, cfg["n"], xlim, ylim, xlog, ylog, cfg["styles"])
        series = []
        for k, ((x, y), style) in enumerate(zip(curves, cfg["styles"])):
            col = cfg["colours"][k]
            name = cfg["names"][k]
            lw = float(rng.choice([1.0, 1.5, 2.0, 2.5]))
            if style == "markers":
                ax.plot(x, y, linestyle="none", marker=MARKERS[k % len(MARKERS)], color=col,
                        markersize=float(rng.uniform(4, 8)), label=name)
            else:
                ax.plot(x, y, linestyle="-" if style == "line" else "--", color=col,
                        linewidth=lw, label=name)
            series.append({"name": name, "colour": col, "style": style,
                           "x": [float(v) for v in x], "y": [float(v) for v in y]})
        if xlog:
            ax.set_xscale("log")
        if ylog:
            ax.set_yscale("log")
        ax.set_xlim(*xlim)
        ax.set_ylim(*ylim)
        for axis, log in ((ax.xaxis, xlog), (ax.yaxis, ylog)):
            if log:
                if cfg["label"] == "plain_log":
                    axis.set_major_formatter(ticker.LogFormatter(labelOnlyBase=True))
            else:
                if cfg["label"] == "sci":
                    ax.ticklabel_format(axis="x" if axis is ax.xaxis else "y", style="sci",
                                        scilimits=(0, 0), useMathText=font == "mathtext")
                elif cfg["label"] == "offset":
                    axis.set_major_formatter(ticker.ScalarFormatter(useOffset=True))
        if cfg["grid"]:
            ax.grid(True, which="major", color=str(rng.choice(["#b0b0b0", "#dddddd", "#808080"])),
                    linestyle=str(rng.choice(["-", ":", "--"])), linewidth=0.8)
        if rng.integers(0, 2):
            ax.set_xlabel(str(rng.choice(["Wavelength (nm)", "x", "Time [s]", "Energy / eV"])))
        if rng.integers(0, 2):
            ax.set_ylabel(str(rng.choice(["Intensity (a.u.)", "y", "Absorbance", "n"])))
        if rng.integers(0, 3) == 0:
            ax.set_title(str(rng.choice(["Spectrum", "Measured data", "Figure 3"])))
        if cfg["legend"] == "inside":
            ax.legend(loc=str(rng.choice(["best", "upper right", "lower left", "upper left"])))
        elif cfg["legend"] == "outside":
            ax.legend(loc="center left", bbox_to_anchor=(1.02, 0.5))
            fig.subplots_adjust(right=0.72)
        fig.canvas.draw()
        W, H = fig.canvas.get_width_height()
        assert abs(fig.bbox.height - H) < 1e-3 and abs(fig.bbox.width - W) < 1e-3
        tr = ax.transData

        def to_px(xv, yv):
            d = tr.transform(np.column_stack([xv, yv]))
            return d[:, 0] - 0.5, H - d[:, 1] - 0.5

        # Affine in t(value) for each axis: two points give p0, p1.
        xs = np.array(xlim)
        ys = np.array(ylim)
        px, _ = to_px(xs, [ylim[0], ylim[0]])
        _, py = to_px([xlim[0], xlim[0]], ys)
        tx = np.log10(xs) if xlog else xs
        ty = np.log10(ys) if ylog else ys
        xb = (px[1] - px[0]) / (tx[1] - tx[0])
        yb = (py[1] - py[0]) / (ty[1] - ty[0])
        bb = ax.get_window_extent()
        frame = [bb.x0, H - bb.y1, bb.x1, H - bb.y0]

        def ticks(vals, lim, log, p0, p1):
            lo, hi = min(lim), max(lim)
            out = []
            for v in vals:
                if lo - 1e-12 * abs(hi - lo) <= v <= hi + 1e-12 * abs(hi - lo):
                    t = math.log10(v) if log else v
                    px = p0 + p1 * t
                    # Agg draws tick marks (markers) at whole display pixels: the mark sits
                    # at floor(px + 1), on average half a pixel after the transform the
                    # curves are drawn with; the third entry is that average place.
                    out.append([float(v), float(px), float(px + 0.5)])
            return out

        truth = {
            "width": W, "height": H, "frame": [float(v) for v in frame],
            "x": {"log": xlog, "p0": float(px[0] - xb * tx[0]), "p1": float(xb)},
            "y": {"log": ylog, "p0": float(py[0] - yb * ty[0]), "p1": float(yb)},
            "series": series,
        }
        truth["xticks"] = ticks(ax.get_xticks(), xlim, xlog, truth["x"]["p0"], truth["x"]["p1"])
        truth["yticks"] = ticks(ax.get_yticks(), ylim, ylog, truth["y"]["p0"], truth["y"]["p1"])
        path = save(fig, None, outdir, idx, cfg)
        plt.close(fig)
    return path, truth


def save(fig, png_path, outdir, idx, cfg):
    """Writes the figure (or the PNG already made) in the chosen format."""
    base = os.path.join(outdir, "fig_%04d" % idx)
    if cfg["format"] == "png":
        if fig is not None:
            fig.savefig(base + ".png", dpi=cfg["dpi"])
        else:
            os.replace(png_path, base + ".png")
        if SMALL:
            Image.open(base + ".png").convert("RGB").quantize(64).save(base + ".png", optimize=True)
        return base + ".png"
    q = int(cfg["format"][3:])
    if fig is not None:
        tmp = base + ".tmp.png"
        fig.savefig(tmp, dpi=cfg["dpi"])
    else:
        tmp = png_path
    Image.open(tmp).convert("RGB").save(base + ".jpg", quality=q)
    os.remove(tmp)
    return base + ".jpg"


def gnuplot_figure(rng, idx, outdir, cfg):
    """A gnuplot (pngcairo) figure with explicit ticks; its transform from GPVAL_TERM_*."""
    xlog = cfg["scale"] in ("semilogx", "loglog")
    ylog = cfg["scale"] in ("semilogy", "loglog")
    xlim = nice_range(rng, xlog)
    ylim = nice_range(rng, ylog)
    curves = make_curves(rng, cfg["n"], xlim, ylim, xlog, ylog, cfg["styles"])
    W = int(rng.integers(480, 1100)) if not SMALL else int(rng.integers(380, 440))
    H = int(W * rng.uniform(0.6, 0.85))
    fsize = int(rng.choice([9, 10, 11, 12]))
    font = "Liberation Sans" if cfg["font"] == "Liberation Sans" else "DejaVu Sans"
    tmpdir = tempfile.mkdtemp()
    png = os.path.join(tmpdir, "g.png")
    lines = ['set terminal pngcairo size %d,%d font "%s,%d"' % (W, H, font, fsize),
             'set output "%s"' % png, "set xrange [%r:%r]" % xlim, "set yrange [%r:%r]" % ylim,
             "set border 15", "set tics %s" % ("in" if cfg["ticks"] == "in" else "out"),
             "set xtics %smirror" % ("" if cfg["mirror"] else "no"),
             "set ytics %smirror" % ("" if cfg["mirror"] else "no")]
    tick_vals = {}
    for name, lim, log in (("x", xlim, xlog), ("y", ylim, ylog)):
        if log:
            lines.append("set logscale %s 10" % name)
            lo, hi = math.ceil(math.log10(lim[0]) - 1e-9), math.floor(math.log10(lim[1]) + 1e-9)
            vals = [10.0 ** k for k in range(lo, hi + 1)]
            lines.append("set %stics (%s)" % (name, ", ".join("%r" % v for v in vals)))
            if cfg["label"] != "sci":
                lines.append('set format %s "10^{%%L}"' % name)
        else:
            span = lim[1] - lim[0]
            raw = span / 6.0
            e = 10.0 ** math.floor(math.log10(raw))
            step = min((s * e for s in (1, 2, 2.5, 5, 10)), key=lambda s: abs(s - raw))
            start = math.ceil(lim[0] / step - 1e-9) * step
            vals = []
            v = start
            while v <= lim[1] + 1e-9 * span:
                vals.append(round(v / step) * step)
                v += step
            lines.append("set %stics %r, %r" % (name, start, step))
            # Enough mantissa digits that neighbouring labels differ.
            big = max(abs(lim[0]), abs(lim[1]))
            d = max(0, int(math.floor(math.log10(big)) - math.floor(math.log10(step))) + 1)
            if cfg["label"] == "sci":
                lines.append('set format %s "%%.%de"' % (name, d))
            elif cfg["label"] == "10^k":
                lines.append('set format %s "%%.%dt×10^{%%T}"' % (name, d))
        tick_vals[name] = vals
    if cfg["grid"]:
        lines.append("set grid xtics ytics lc rgb '#c0c0c0' dt 3")
    if cfg["legend"] == "none":
        lines.append("unset key")
    elif cfg["legend"] == "outside":
        lines.append("set key outside right")
    else:
        lines.append("set key inside top right box")
    plots = []
    data = []
    series = []
    for k, ((x, y), style) in enumerate(zip(curves, cfg["styles"])):
        col = cfg["colours"][k]
        name = cfg["names"][k]
        if style == "markers":
            spec = "with points pt %d ps 1.2 lc rgb '%s'" % (k % 6 + 5, col)
        elif style == "dashed":
            spec = "with lines dt 2 lw 2 lc rgb '%s'" % col
        else:
            spec = "with lines lw %d lc rgb '%s'" % (int(rng.integers(1, 3)), col)
        plots.append("'-' %s title '%s'" % (spec, name))
        data.append("\n".join("%r %r" % (a, b) for a, b in zip(x, y)) + "\ne")
        series.append({"name": name, "colour": col, "style": style,
                       "x": [float(v) for v in x], "y": [float(v) for v in y]})
    lines.append("plot " + ", ".join(plots))
    lines.extend(data)
    lines.append("set print '-'")
    lines.append("print GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, GPVAL_TERM_YMIN, GPVAL_TERM_YMAX, "
                 "GPVAL_TERM_SCALE")
    out = subprocess.run(["gnuplot"], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, timeout=60)
    if out.returncode != 0:
        raise RuntimeError(out.stderr)
    x0, x1, y0, y1, sc = (float(v) for v in out.stdout.split())
    # GPVAL_TERM_* are pixel centres counted from the left and from the bottom row (the
    # border is drawn snapped to the nearest pixel).
    L, R = x0, x1
    B, T = H - 1 - y0, H - 1 - y1
    tx = [math.log10(v) for v in xlim] if xlog else list(xlim)
    ty = [math.log10(v) for v in ylim] if ylog else list(ylim)
    xb = (R - L) / (tx[1] - tx[0])
    yb = (T - B) / (ty[1] - ty[0])
    truth = {"width": W, "height": H, "frame": [L, T, R, B],
             "x": {"log": xlog, "p0": L - xb * tx[0], "p1": xb},
             "y": {"log": ylog, "p0": B - yb * ty[0], "p1": yb}, "series": series}
    for name, log, key in (("x", xlog, "xticks"), ("y", ylog, "yticks")):
        p = truth[name]
        # gnuplot draws marks at the nearest whole pixel, on average where the transform is.
        truth[key] = [[v, px, px] for v in tick_vals[name]
                      for px in [p["p0"] + p["p1"] * (math.log10(v) if log else v)]]
    path = save(None, png, outdir, idx, cfg)
    os.rmdir(tmpdir)
    return path, truth


def no_axes_figure(rng, idx, outdir, cfg):
    """Pictures without a plot: text only, a pie chart, noise, a photo-like gradient."""
    kind = cfg["kind"]
    W, H = int(rng.integers(200, 900)), int(rng.integers(150, 700))
    base = os.path.join(outdir, "fig_%04d.png" % idx)
    if kind in ("text", "pie"):
        fig = plt.figure(figsize=(W / 100, H / 100), dpi=100)
        if kind == "text":
            for k in range(int(rng.integers(3, 12))):
                fig.text(rng.uniform(0.02, 0.6), rng.uniform(0.05, 0.95),
                         "%s %d.%d" % (rng.choice(NAMES), rng.integers(0, 100), rng.integers(0, 9)),
                         fontsize=float(rng.uniform(8, 16)))
        else:
            ax = fig.add_subplot(111)
            ax.pie(rng.uniform(1, 5, int(rng.integers(3, 7))))
        fig.savefig(base, dpi=100)
        plt.close(fig)
    else:
        if kind == "noise":
            a = rng.integers(0, 256, (H, W, 3), dtype=np.uint8)
        else:
            yy, xx = np.mgrid[0:H, 0:W]
            a = np.stack([(xx * 255 // max(W - 1, 1)), (yy * 255 // max(H - 1, 1)),
                          np.full_like(xx, 128)], axis=-1).astype(np.uint8)
        Image.fromarray(a).save(base)
    w, h = Image.open(base).size
    return base, {"width": w, "height": h, "frame": None, "x": None, "y": None,
                  "xticks": [], "yticks": [], "series": []}


SMALL = False


def draw_config(rng, idx, count):
    if idx % 50 == 7:
        return {"generator": "none", "kind": ["text", "pie", "noise", "gradient"][(idx // 50) % 4],
                "format": "png"}
    gen = "gnuplot" if idx % 5 == 3 else "matplotlib"
    scale = SCALES[idx % 4]
    n = int(rng.integers(1, 7))
    styles = [str(rng.choice(["line", "line", "dashed", "markers"])) for _ in range(n)]
    cols = list(rng.permutation(COLOURS))[:n]
    names = list(rng.permutation(NAMES))[:n]
    label = str(rng.choice(["default", "default", "sci", "offset", "ascii_minus", "plain_log",
                            "10^k"]))
    font = str(rng.choice(FONTS))
    if gen == "gnuplot" and font not in ("DejaVu Sans", "Liberation Sans"):
        font = "DejaVu Sans"
    dpi = int(rng.choice(DPIS))
    fmt = str(rng.choice(FORMATS))
    if SMALL:
        dpi, fmt = 100, ("jpg75" if idx % 6 == 5 else "png")
    return {"generator": gen, "scale": scale, "n": n, "styles": styles,
            "colours": [str(c) for c in cols], "names": [str(s) for s in names],
            "grid": bool(rng.integers(0, 2)), "legend": str(rng.choice(["none", "inside",
                                                                         "outside"])),
            "font": font, "label": label, "dpi": dpi, "format": fmt, "ticks": str(rng.choice(["out", "in"])),
            "mirror": bool(rng.integers(0, 2))}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--count", type=int, default=320)
    ap.add_argument("--seed", type=int, default=30)
    ap.add_argument("--only", type=str, default="", help="comma-separated indices")
    ap.add_argument("--small", action="store_true",
                    help="small pictures at 100 dpi with few colours (the committed test set)")
    args = ap.parse_args()
    global SMALL
    SMALL = args.small
    os.makedirs(args.outdir, exist_ok=True)
    only = {int(s) for s in args.only.split(",") if s}
    for idx in range(args.count):
        # One generator per figure: a figure does not change when others are added or skipped.
        rng = np.random.default_rng([args.seed, idx])
        cfg = draw_config(rng, idx, args.count)
        if only and idx not in only:
            continue
        if cfg["generator"] == "none":
            path, truth = no_axes_figure(rng, idx, args.outdir, cfg)
        elif cfg["generator"] == "gnuplot":
            path, truth = gnuplot_figure(rng, idx, args.outdir, cfg)
        else:
            path, truth = mpl_figure(rng, idx, args.outdir, cfg)
        strat = {k: v for k, v in cfg.items() if k not in ("styles", "colours", "names")}
        strat["styles"] = sorted(set(cfg.get("styles", [])))
        truth = {"file": os.path.basename(path), "stratum": strat, **truth}
        with open(os.path.splitext(path)[0] + ".json", "w") as f:
            json.dump(truth, f, indent=1)
        print(os.path.basename(path), file=sys.stderr)


if __name__ == "__main__":
    main()
