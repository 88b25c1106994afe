#!/usr/bin/python3
"""How far the usual discretised regressors are from the exact one.

Re-implements, in numpy, from their published descriptions (never their
code): nilearn's compute_regressor (a high-resolution grid of TR/oversampling,
onsets and offsets rounded up onto it, a kernel sampled from 0 with a
one-sample delay and divided by its sum, np.convolve, linear interpolation at
the frame times) and SPM's (16 microtime bins per TR, a box one bin longer than
its duration rounded to bins, 32 bins before the run, impulses of unit area
when every duration of a condition is 0, a kernel sampled every bin and
divided by its sum, sampled at microtime bin T0).

Each is run on seeded designs of 300-s runs at TR 2 and TR 0.8 and compared
with the exact regressor for the same continuous HRF (the defaults: shapes 6
and 16, rate 1, ratio 6, kernel 32 s), given each peer's own conventions, so
that only the discretisation differs: its impulse area (nilearn: one grid
sample, i.e. the grid spacing; SPM: unit area), the kernel divided by its area
(what a sum-normalised kernel tends to) and the sample instants (nilearn's
frame times (n + 0)·TR; SPM with T0 = 1, i.e. n·TR).

The exact regressor comes from hrfplot itself (--hrfplot=PATH: its
--export-design, timed as a whole process, start-up included) and is checked
against the same formula in scipy (regularised incomplete gamma differences);
without --hrfplot the scipy formula is the reference.

Prints one table: for each TR and design, each peer's maximum error as a
percentage of the exact regressor's peak, and the time each took.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.special import gammainc
from scipy.stats import gamma

RUN_SECONDS = 300.0
EVENTS = 20
MIN_GAP = 6.0
KERNEL = 32.0
SHAPE1, RATE1, SHAPE2, RATE2, RATIO = 6.0, 1.0, 16.0, 1.0, 6.0
SEED = 20261215


# --- the exact regressor (the formula hrfplot computes) -------------------

def big_h(tau):
    """The running integral of the HRF over [0, min(tau, KERNEL)], onset 0."""
    x = np.clip(tau, 0.0, KERNEL)
    return gammainc(SHAPE1, RATE1 * x) - gammainc(SHAPE2, RATE2 * x) / RATIO


def small_h(tau):
    inside = (tau >= 0) & (tau <= KERNEL)
    t = np.where(inside, tau, 1.0)
    value = gamma.pdf(t, SHAPE1, scale=1 / RATE1) - gamma.pdf(t, SHAPE2, scale=1 / RATE2) / RATIO
    return np.where(inside & (tau > 0), value, 0.0)


AREA = float(big_h(np.array(KERNEL)))


def exact(events, times):
    out = np.zeros_like(times)
    for onset, duration, amplitude in events:
        since = times - onset
        if duration > 0:
            out += amplitude * (big_h(since) - big_h(since - duration)) / AREA
        else:
            out += amplitude * small_h(since) / AREA
    return out


# --- nilearn's algorithm ----------------------------------------------------

def nilearn_stimulus(events, frame_times, oversampling=50, min_onset=-24.0):
    """nilearn's high-resolution grid and the events' boxcar on it."""
    n = frame_times.size
    end = frame_times.max() * (1 + 1.0 / (n - 1))
    n_hr = ((n - 1) / (frame_times.max() - frame_times.min()) *
            (end - frame_times.min() - min_onset) * oversampling) + 1
    grid = np.linspace(frame_times.min() + min_onset, end, int(np.rint(n_hr)))
    onsets = np.array([e[0] for e in events])
    durations = np.array([e[1] for e in events])
    values = np.array([e[2] for e in events])
    last = grid.size - 1
    stick = np.zeros_like(grid)
    t_on = np.minimum(np.searchsorted(grid, onsets), last)
    t_off = np.minimum(np.searchsorted(grid, onsets + durations), last)
    t_off = np.where((t_off < last) & (t_off == t_on), t_off + 1, t_off)
    np.add.at(stick, t_on, values)
    np.add.at(stick, t_off, -values)
    return grid, np.cumsum(stick)


def nilearn_regressor(events, frame_times, oversampling=50, min_onset=-24.0):
    tr = float(np.min(np.diff(frame_times)))
    grid, stick = nilearn_stimulus(events, frame_times, oversampling, min_onset)
    dt = tr / oversampling
    stamps = np.linspace(0, KERNEL, int(np.rint(KERNEL / dt)))
    kernel = (gamma.pdf(stamps, SHAPE1, loc=dt, scale=1 / RATE1) -
              gamma.pdf(stamps, SHAPE2, loc=dt, scale=1 / RATE2) / RATIO)
    kernel /= kernel.sum()
    convolved = np.convolve(stick, kernel)[:stick.size]
    return np.interp(frame_times, grid, convolved), grid[1] - grid[0]


# --- SPM's algorithm --------------------------------------------------------

def matlab_round(x):
    """MATLAB's round, as spm_get_ons calls it: halves away from zero
    (np.round takes them to the even neighbour, a bin off for every onset
    that falls on a half bin)."""
    magnitude = np.abs(x)
    whole = np.floor(magnitude)
    return (np.sign(x) * (whole + (magnitude - whole >= 0.5))).astype(int)


def spm_regressor(events, tr, volumes, bins=16, t0=1):
    dt = tr / bins
    onsets = np.array([e[0] for e in events])
    durations = np.array([e[1] for e in events])
    values = np.array([e[2] for e in events], dtype=float)
    if np.all(durations == 0):
        values = values / dt
    length = volumes * bins + 128
    stick = np.zeros(length)
    # 1-based rows as SPM counts them, 33 = the first bin of the run.
    t_on = np.maximum(matlab_round(onsets / dt) + 33, 1)
    t_off = np.maximum(matlab_round(durations / dt) + t_on + 1, 1)
    for on, off, v in zip(t_on, t_off, values):
        if on <= length:
            stick[on - 1] += v
        if off <= length:
            stick[off - 1] -= v
    stick = np.cumsum(stick)[:volumes * bins + 32]
    lags = np.arange(int(np.floor(KERNEL / dt)) + 1) * dt
    kernel = (gamma.pdf(lags, SHAPE1, scale=1 / RATE1) - gamma.pdf(lags, SHAPE2, scale=1 / RATE2) / RATIO)
    kernel /= kernel.sum()
    convolved = np.convolve(stick, kernel)[:stick.size]
    rows = np.arange(volumes) * bins + t0 + 32
    return convolved[rows - 1]


# --- designs ----------------------------------------------------------------

def spaced_onsets(rng, count, start, stop, gap):
    while True:
        onsets = np.sort(rng.uniform(start, stop, count))
        if np.all(np.diff(onsets) >= gap):
            return onsets


def designs(rng):
    onsets = spaced_onsets(rng, EVENTS, 0.0, RUN_SECONDS - 40.0, MIN_GAP)
    blocks = np.arange(6) * 45.0 + rng.uniform(0.0, 5.0)
    overlapping = []
    for o in spaced_onsets(rng, 10, 0.0, RUN_SECONDS - 60.0, 15.0):
        overlapping += [(o, 8.0, 1.0), (o, 4.0, 1.0), (o + 4.0, 4.0, 1.0), (o + 2.0, 6.0, 1.0)]
    return [
        ("impulses", [(o, 0.0, 1.0) for o in onsets]),
        ("0.1 s", [(o, 0.1, 1.0) for o in onsets]),
        ("0.5 s", [(o, 0.5, 1.0) for o in onsets]),
        ("RT-like 0.3-1.2 s", [(o, rng.uniform(0.3, 1.2), 1.0) for o in onsets]),
        ("20-s blocks", [(o, 20.0, 1.0) for o in blocks]),
        ("overlapping", overlapping),
        ("block from -10 s, 1-s event at -20 s", [(-10.0, 14.0, 1.0), (-20.0, 1.0, 1.0)] +
         [(o + 20.0, 1.0, 1.0) for o in onsets[:10]]),
        ("near/past the end", [(o, 2.0, 1.0) for o in
                               np.sort(rng.uniform(RUN_SECONDS - 30.0, RUN_SECONDS + 10.0, 6))]),
    ]


# --- hrfplot ----------------------------------------------------------------

def hrfplot_regressor(binary, events, tr, volumes):
    """hrfplot's exact regressor from its command line, and the process time."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "events.tsv")
        with open(path, "w") as f:
            f.write("onset\tduration\n")
            for onset, duration, _ in events:
                f.write(f"{onset!r}\t{duration!r}\n")
        out = os.path.join(folder, "design.tsv")
        start = time.perf_counter()
        subprocess.run([binary, f"--tr={tr}", f"--events={path}", f"--volumes={volumes}",
                        f"--export-design={out}"], check=True, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        elapsed = time.perf_counter() - start
        table = np.loadtxt(out, skiprows=1, delimiter="\t", ndmin=2)
    return table[:, 1], elapsed


def startup_time(binary, repeats):
    """The best time of a run that does nothing but start and print its version."""
    def run():
        subprocess.run([binary, "--version"], check=True, stdout=subprocess.DEVNULL,
                       env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    return best_time(run, repeats)[1]


def best_time(function, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        result = function()
        best = min(best, time.perf_counter() - start)
    return result, best


def percent(peer, reference):
    return 100.0 * np.max(np.abs(peer - reference)) / np.max(np.abs(reference))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--hrfplot", help="the hrfplot binary whose exact regressor is the reference")
    parser.add_argument("--repeats", type=int, default=5, help="best of this many runs for each time")
    args = parser.parse_args()
    if args.hrfplot:
        print(f"hrfplot's start-up alone (--version): {startup_time(args.hrfplot, args.repeats) * 1e3:.1f} ms; "
              "the process times below include it")

    print(f"{'TR':>4} {'design':<38} {'nilearn os50 %':>14} {'SPM 16 bins %':>13} "
          f"{'nilearn ms':>10} {'SPM ms':>7} {'exact (scipy) ms':>16}" +
          (f" {'hrfplot process ms':>18} {'|hrfplot - scipy|':>17}" if args.hrfplot else ""))
    for tr in (2.0, 0.8):
        rng = np.random.default_rng(SEED)
        volumes = int(round(RUN_SECONDS / tr))
        times = np.arange(volumes) * tr
        for name, events in designs(rng):
            reference, exact_time = best_time(lambda: exact(events, times), args.repeats)
            row = ""
            if args.hrfplot:
                ours, process_time = hrfplot_regressor(args.hrfplot, events, np.float32(tr).item(), volumes)
                agreement = np.max(np.abs(ours - reference)) / np.max(np.abs(reference))
                row = f" {process_time * 1e3:18.1f} {agreement:17.1e}"
                reference = ours
            (nilearn, spacing), nilearn_time = best_time(lambda: nilearn_regressor(events, times), args.repeats)
            spm, spm_time = best_time(lambda: spm_regressor(events, tr, volumes), args.repeats)
            impulses = all(d == 0 for _, d, _ in events)
            # nilearn's impulse is one grid sample high: its area is the spacing.
            nilearn_reference = reference * spacing if impulses else reference
            print(f"{tr:4.1f} {name:<38} {percent(nilearn, nilearn_reference):14.2f} {percent(spm, reference):13.2f} "
                  f"{nilearn_time * 1e3:10.2f} {spm_time * 1e3:7.2f} {exact_time * 1e3:16.2f}" + row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
