#!/usr/bin/python3
"""hrfplot.nilearn's design matrix against nilearn's algorithm, in the same run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_peer.py [--repeats N]

The peer is the tests' numpy re-implementation of nilearn's algorithm
(tests/python/nilearn_reference.py, from nilearn's published description,
never its code) at its default oversampling of 50: a grid of TR/50 from
frame_times[0] - 24 s, onsets and offsets rounded up onto it (a zero duration
one grid step), each kernel sampled on linspace(0, 32, rint(32/dt)) one step
late and divided by its sum, np.convolve as nilearn calls it, linear
interpolation at the frame times, the columns of each condition orthogonalised
(pinv); then the cosine drifts and the full-rank check.

The design: a 10-minute run at TR 0.8 (750 frames), 200 events in 3
conditions (half impulses, half 0.5 to 3 s), hrf_model "glover + derivative +
dispersion", seeded. Prints the median time of each over the repeats, their
ratio, the largest difference between the two matrices' regressors in % of
each column's peak (the peer's discretisation: hrfplot's are exact), and the
time `import hrfplot` takes in a fresh process (median of 11).
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
import warnings

import numpy as np
import pandas as pd

import hrfplot.nilearn

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "python"))
from nilearn_reference import direct_convolve, reference_regressors  # noqa: E402

TR = 0.8
FRAMES = 750
EVENTS = 200
CONDITIONS = ("faces", "houses", "scrambled")
MODEL = "glover + derivative + dispersion"
OVERSAMPLING = 50
MIN_ONSET = -24.0
SEED = 20261218
IMPORT_TARGET_MS = 100.0
SPEED_TARGET = 20.0


def events():
    rng = np.random.default_rng(SEED)
    onsets = np.sort(rng.uniform(0, FRAMES * TR - 20, EVENTS))
    durations = np.where(np.arange(EVENTS) % 2 == 0, 0.0, rng.uniform(0.5, 3.0, EVENTS))
    return pd.DataFrame({"onset": onsets, "duration": durations, "trial_type": rng.choice(CONDITIONS, EVENTS)})


# ---- the peer: nilearn's algorithm as described (the tests' reference) ----------

def peer_regressors(onsets, durations, amplitudes, frame_times):
    return reference_regressors(np.vstack((onsets, durations, amplitudes)), MODEL, frame_times, OVERSAMPLING,
                                min_onset=MIN_ONSET, convolve=direct_convolve)


def peer_design(frame_times, table, high_pass=0.01):
    blocks, names = [], []
    for condition in np.unique(table["trial_type"]):
        rows = table[table["trial_type"] == condition]
        blocks.append(peer_regressors(rows["onset"].to_numpy(), rows["duration"].to_numpy(),
                                      np.ones(len(rows)), frame_times))
        names += [condition, f"{condition}_derivative", f"{condition}_dispersion"]
    n = frame_times.size
    dt = (frame_times[-1] - frame_times[0]) / (n - 1)
    order = min(n - 1, int(np.floor(2 * n * high_pass * dt)))
    drift = np.ones((n, order + 1))
    for k in range(1, order + 1):
        drift[:, k - 1] = np.sqrt(2.0 / n) * np.cos(np.pi / n * (np.arange(n) + 0.5) * k)
    blocks.append(drift)
    names += [f"drift_{k}" for k in range(1, order + 1)] + ["constant"]
    matrix = np.hstack(blocks)
    singular = np.linalg.svd(matrix, compute_uv=False)
    assert singular.max() / singular.min() < 1e15
    return pd.DataFrame(matrix, columns=names, index=frame_times)


def median_seconds(work, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def import_milliseconds():
    code = "import time; t = time.perf_counter(); import hrfplot; print(time.perf_counter() - t)"
    times = [float(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True,
                                  env=os.environ).stdout) * 1000 for _ in range(11)]
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeats", type=int, default=15)
    args = parser.parse_args()
    frame_times = np.arange(FRAMES) * TR
    table = events()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # nilearn's notes on zero durations
        ours_time, ours = median_seconds(
            lambda: hrfplot.nilearn.make_first_level_design_matrix(frame_times, table, hrf_model=MODEL),
            args.repeats)
    peer_time, peer = median_seconds(lambda: peer_design(frame_times, table), args.repeats)
    assert list(ours.columns) == list(peer.columns), (ours.columns, peer.columns)
    regressors = [c for c in ours.columns if not c.startswith(("drift_", "constant"))]
    worst = max(np.abs(ours[c] - peer[c]).max() / np.abs(ours[c]).max() for c in regressors)
    drifts = np.abs(ours.drop(columns=regressors).to_numpy() - peer.drop(columns=regressors).to_numpy()).max()
    load = os.getloadavg()[0]
    print(f"design: {FRAMES} frames at TR {TR}, {EVENTS} events in {len(CONDITIONS)} conditions, {MODEL!r}, "
          f"load average {load:.1f}")
    print(f"hrfplot.nilearn.make_first_level_design_matrix  {ours_time * 1000:8.2f} ms (median of {args.repeats})")
    print(f"nilearn's algorithm in numpy, oversampling {OVERSAMPLING}  {peer_time * 1000:8.2f} ms "
          f"({peer_time / ours_time:.1f}x slower; target >= {SPEED_TARGET:g}x)")
    print(f"largest difference of the peer's regressors: {worst * 100:.2f} % of the column's peak "
          f"(drifts: {drifts:.1e})")
    milliseconds = import_milliseconds()
    print(f"import hrfplot: {milliseconds:.1f} ms (median of 11 fresh processes; target <= {IMPORT_TARGET_MS:g} ms)")


if __name__ == "__main__":
    main()
