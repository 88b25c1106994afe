#!/usr/bin/python3
"""The default plot drawn with matplotlib, as a peer for plot_benchmark.

Draws what the view draws at the default parameters (16 samples, times 0..30,
kernel length 32) on an Agg canvas of the same pixel size: the three curves as
lines, the axes at time 0 and value 0, ticks every second and every 0.01 with
labels every 5 s and 0.05, a grey frame. Times one redraw after a change of
data, alternating the response delay between 6 and 6.5 as the benchmark does,
and prints the best of --repeats redraws per size as JSON, in seconds.

The samples of both parameter sets are computed before timing, so matplotlib
is timed on drawing alone while the view's redraw also samples the model: the
ratio errs in matplotlib's favour.
"""

import argparse
import json
import math
import sys
import time

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402 (the backend is chosen first)
from matplotlib.ticker import FuncFormatter, MultipleLocator  # noqa: E402
from model_peer import DEFAULTS, double_gamma  # noqa: E402 (beside this file)

DPI = 100
SIZES = ((450, 250), (1200, 800))
# Where the view puts the plot: time 0 at x = 50 and the kernel length at the
# right edge; 25 px between the value range and the top and bottom edges.
LEFT_OFFSET = 50
VERTICAL_MARGIN = 25
DELAYS = (6.0, 6.5)


def unlabelled_at_zero(pattern):
    # The view labels neither time 0 nor value 0.
    return FuncFormatter(lambda value, _: "" if value == 0 else pattern % value)


def make_plot(width, height, times, response, undershoot, hrf, kernel_length):
    fig = plt.figure(figsize=(width / DPI, height / DPI), dpi=DPI, facecolor="white")
    # The grey frame around the whole view.
    fig.patch.set_edgecolor("grey")
    fig.patch.set_linewidth(72 / DPI)
    ax = fig.add_axes([LEFT_OFFSET / width, VERTICAL_MARGIN / height,
                       (width - LEFT_OFFSET) / width, (height - 2 * VERTICAL_MARGIN) / height])
    ax.set_facecolor("white")
    one_pixel = 72 / DPI  # line widths are in points
    lines = [ax.plot(times, values, color=colour, linewidth=one_pixel)[0]
             for values, colour in ((response, "red"), (-undershoot, "blue"), (hrf, "green"))]

    # Value axis at time 0, time axis at value 0, both grey; no box around the axes.
    for side in ("top", "right"):
        ax.spines[side].set_visible(False)
    ax.spines["left"].set_position(("data", 0.0))
    ax.spines["bottom"].set_position(("data", 0.0))
    for side in ("left", "bottom"):
        ax.spines[side].set_color("grey")
        ax.spines[side].set_linewidth(one_pixel)

    ax.xaxis.set_major_locator(MultipleLocator(5))
    ax.xaxis.set_minor_locator(MultipleLocator(1))
    ax.xaxis.set_major_formatter(unlabelled_at_zero("%2.0f"))
    ax.yaxis.set_major_locator(MultipleLocator(0.05))
    ax.yaxis.set_minor_locator(MultipleLocator(0.01))
    ax.yaxis.set_major_formatter(unlabelled_at_zero("%0.2f"))
    ax.tick_params(which="both", direction="inout", color=(0.2, 0.2, 0.2, 0.5), width=one_pixel)
    ax.tick_params(which="major", length=10)
    ax.tick_params(which="minor", length=10)

    # Time from 0 to the kernel length; values fitted exactly, as the view fits them.
    ax.set_xlim(0.0, kernel_length)
    ax.set_autoscalex_on(False)
    ax.margins(y=0.0)
    return fig, ax, lines


def redraw(fig, ax, lines, data):
    _, response, undershoot, hrf = data
    for line, values in zip(lines, (response, -undershoot, hrf)):
        line.set_ydata(values)
    ax.relim()
    ax.autoscale_view(scalex=False)
    fig.canvas.draw()


def time_size(width, height, repeats):
    data = [double_gamma(**dict(DEFAULTS, response_delay=delay)) for delay in DELAYS]
    if len(data[0][0]) != 16:
        raise SystemExit(f"peer made {len(data[0][0])} samples at the defaults, not 16")
    fig, ax, lines = make_plot(width, height, *data[0], DEFAULTS["kernel_length"])
    # The first draws lay out text and fill caches that every later redraw reuses.
    for turn in range(4):
        redraw(fig, ax, lines, data[turn % 2])
    if fig.canvas.get_width_height() != (width, height):
        raise SystemExit(f"canvas is {fig.canvas.get_width_height()}, not {(width, height)}")

    best = math.inf
    for turn in range(repeats):
        start = time.perf_counter()
        redraw(fig, ax, lines, data[turn % 2])
        best = min(best, time.perf_counter() - start)

    # The y range must follow the data, or the redraw would not be the view's.
    lows = [min(d[1].min(), (-d[2]).min(), d[3].min()) for d in data]
    highs = [max(d[1].max(), (-d[2]).max(), d[3].max()) for d in data]
    bottom, top = ax.get_ylim()
    if not (math.isclose(bottom, lows[(repeats - 1) % 2]) and math.isclose(top, highs[(repeats - 1) % 2])):
        raise SystemExit(f"y range {bottom, top} does not fit the data")
    plt.close(fig)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=50)
    parser.add_argument("--save", metavar="PREFIX",
                        help="also save the drawn plots as PREFIX-WxH.png, to compare by eye")
    args = parser.parse_args()

    result = {}
    for width, height in SIZES:
        result[f"{width}x{height}"] = time_size(width, height, args.repeats)
        if args.save:
            data = double_gamma(**DEFAULTS)
            fig, ax, lines = make_plot(width, height, *data, DEFAULTS["kernel_length"])
            redraw(fig, ax, lines, data)
            fig.savefig(f"{args.save}-{width}x{height}.png", dpi=DPI)
            plt.close(fig)
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
