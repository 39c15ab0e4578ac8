#!/usr/bin/python3
"""Makes the small figures of the automatic curve tests with their truth (fixed data).

Each NAME.png comes with NAME.json: the plot frame in image pixels, the pixel of each
data point of each series, the series' colours and names, and the word boxes of every
text (as an OCR would find them). Run: /usr/bin/python3 make_figures.py
"""
import json
import os

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
plt.rcParams["font.family"] = "DejaVu Sans"


def words_of(fig, renderer, height):
    boxes = []
    for t in fig.findobj(matplotlib.text.Text):
        s = t.get_text()
        if not s or not t.get_visible():
            continue
        bb = t.get_window_extent(renderer)
        if bb.width <= 0:
            continue
        boxes.append({"text": s, "box": [int(bb.x0), int(height - bb.y1), int(round(bb.width)), int(round(bb.height))]})
    return boxes


def save(name, fig, ax, series, jpeg=None):
    fig.canvas.draw()
    renderer = fig.canvas.get_renderer()
    w, h = fig.canvas.get_width_height()
    bb = ax.get_window_extent(renderer)
    frame = [int(round(bb.x0)), int(round(h - bb.y1)), int(round(bb.width)), int(round(bb.height))]
    truth = {"frame": frame, "series": [], "words": words_of(fig, renderer, h)}
    for line, kind in series:
        xd, yd = line.get_xdata(), line.get_ydata()
        pts = ax.transData.transform(np.column_stack([xd, yd]))
        colour = matplotlib.colors.to_hex(line.get_color() if kind != "markers" else line.get_markerfacecolor())
        truth["series"].append({"name": line.get_label() if not line.get_label().startswith("_") else "",
                                "colour": colour, "kind": kind,
                                "pixels": [[round(float(p[0]), 3), round(float(h - p[1]), 3)] for p in pts]})
    png = os.path.join(HERE, name + ".png")
    fig.savefig(png)
    plt.close(fig)
    if jpeg:
        Image.open(png).convert("RGB").save(os.path.join(HERE, name + ".jpg"), quality=jpeg)
        os.remove(png)
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(truth, f, separators=(",", ":"))


x = np.linspace(0, 10, 200)

# Three solid lines, legend inside.
fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
s = [(ax.plot(x, np.sin(x), label="sine")[0], "line"),
     (ax.plot(x, 0.5 * np.cos(x), label="cosine")[0], "line"),
     (ax.plot(x, 0.1 * x - 0.5, label="ramp")[0], "line")]
ax.legend(loc="upper center")
save("three_lines", fig, ax, s)

# Dashed, markers and a black line on a grid.
fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
xm = np.linspace(0.5, 9.5, 16)
s = [(ax.plot(x, 2 + np.sin(x / 2), "--", color="tab:red", label="dashed")[0], "dashed"),
     (ax.plot(xm, 0.2 * xm, "o", color="tab:green", label="points")[0], "markers"),
     (ax.plot(x, 1 + 0.05 * (x - 5) ** 2, "k-", label="black")[0], "line")]
ax.grid(True)
ax.legend(loc="lower right")
save("dashed_markers_black", fig, ax, s)

# Semilog y, no legend, two curves.
fig, ax = plt.subplots(figsize=(5, 3.75), dpi=100)
s = [(ax.semilogy(x, np.exp(x / 2), color="tab:purple")[0], "line"),
     (ax.semilogy(x, 10 + 5 * x, color="tab:orange")[0], "line")]
save("semilog_y", fig, ax, s)

# The first figure as JPEG of quality 75.
fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
s = [(ax.plot(x, np.sin(x), label="sine")[0], "line"),
     (ax.plot(x, 0.5 * np.cos(x), label="cosine")[0], "line")]
ax.legend(loc="lower left")
save("two_lines_jpeg75", fig, ax, s, jpeg=75)
