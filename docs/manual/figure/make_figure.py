#!/usr/bin/env python3
"""A figure as papers print it, for the capture window's screenshots.

Two absorption edges on a logarithmic y axis, with grid, labels and a legend, drawn by
matplotlib (Debian: python3-matplotlib). Writes figure.png and figure.txt beside this
script; figure.txt gives, in picture pixels (origin top left), the corners of the axes
with their real values and the paths of both curves, so a program can place P1-P3 and
scan along it.

    /usr/bin/python3 docs/manual/figure/make_figure.py
"""
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DPI = 80
X0, X1 = 1.0, 4.0
Y0, Y1 = 1e1, 1e6


def edge(e, gap, height, width):
    """An absorption edge: a slow tail below the gap, a steep rise above it."""
    return 10 ** (1.3 + height / (1 + np.exp(-(e - gap) / width)))


def main():
    plt.rcParams.update({"font.size": 11, "font.family": "DejaVu Sans"})
    fig, ax = plt.subplots(figsize=(7, 5), dpi=DPI)
    e = np.linspace(X0, X1, 600)
    blue = edge(e, 1.9, 4.2, 0.18)
    orange = edge(e, 2.9, 3.6, 0.12)
    ax.plot(e, blue, color="tab:blue", lw=2, label="film A")
    ax.plot(e, orange, color="tab:orange", lw=2, ls="-", label="film B")
    ax.set_yscale("log")
    ax.set_xlim(X0, X1)
    ax.set_ylim(Y0, Y1)
    ax.grid(True, which="major", color="0.8", lw=0.8)
    ax.grid(True, which="minor", axis="y", color="0.92", lw=0.5)
    ax.set_xlabel("Photon energy (eV)")
    ax.set_ylabel("Absorption coefficient (cm$^{-1}$)")
    ax.set_title("Absorption edges of two films")
    ax.legend(loc="lower right")
    fig.tight_layout()
    fig.canvas.draw()
    height = fig.canvas.get_width_height()[1]

    def pixel(x, y):
        px, py = ax.transData.transform((x, y))
        return round(px), round(height - py)

    fig.savefig(os.path.join(HERE, "figure.png"), dpi=DPI)
    with open(os.path.join(HERE, "figure.txt"), "w") as out:
        out.write("# name pixel_x pixel_y [real_x real_y]\n")
        for name, (x, y) in (("P1", (X0, Y0)), ("P2", (X1, Y0)), ("P3", (X0, Y1))):
            out.write("%s %d %d %g %g\n" % ((name,) + pixel(x, y) + (x, y)))
        for name, curve in (("blue", blue), ("orange", orange)):
            for x, y in zip(e[::12], curve[::12]):
                out.write("%s %d %d\n" % ((name,) + pixel(x, y)))


if __name__ == "__main__":
    main()
