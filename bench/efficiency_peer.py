#!/usr/bin/python3
"""The Efficiency panel's figures in numpy, beside hrfplot's, timed in the same run.

The case of bench/EfficiencyBenchmark.cpp: a 10-minute run at TR 0.8 (750
volumes), 200 events in 3 conditions (half impulses, half 0.5-2 s), both
derivatives, four contrasts, SPM's drifts (128 s) and AR(1) noise of 0.3.
The events are drawn here with numpy's seeded generator, the same way the
benchmark draws its own, and written as a BIDS events.tsv.

numpy computes, as a scientist would:
- the update: each condition's main regressor, exact (the regularised
  incomplete gamma differences, scipy.special.gammainc), then X with the
  derivative columns taken from hrfplot's --export-design, the cosines and the
  constant, V with rho^|i - j| solved whole, and every figure --efficiency
  prints (each contrast's variance, efficiency, nsd and VIF, each regressor's
  VIF, the condition number);
- the robustness map: for the 9 x 9 true HRFs (response delay +-3 s,
  dispersion +-50 %), the main regressors again and each one-row contrast's
  expected estimate c M^-1 X' V^-1 y.

hrfplot's figures come from --efficiency (and --true-from for each of the 81
cells); its times from build*/efficiency_benchmark, run here (median of its
repetitions, wall and CPU). Prints both times and the largest relative
difference of each set of figures.

    /usr/bin/python3 bench/efficiency_peer.py --hrfplot=build/hrfplot --benchmark=build/efficiency_benchmark
"""

import argparse
import io
import json
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd
from scipy.special import gammainc

TR = 0.8
VOLUMES = 750
EVENTS = 200
RHO = 0.3
HIGH_PASS = 128.0
CONTRASTS = ["a", "a-b=a - b", "mean=0.5*b + 0.5*c", "all=a; b; c"]
DELAY, DISPERSION, UNDERSHOOT_DELAY, UNDERSHOOT_DISPERSION, RATIO, KERNEL = 6.0, 1.0, 16.0, 1.0, 6.0, 32.0
STEPS, DELAY_SPAN, DISPERSION_SPAN = 9, 3.0, 0.5
SEED = 20261215
ENV = {**os.environ, "QT_QPA_PLATFORM": "offscreen"}


def random_design(rng):
    run = TR * VOLUMES
    rows = []
    for i in range(EVENTS):
        onset = rng.uniform(0.0, run - 20.0)
        rows.append((onset, 0.0 if i % 2 == 0 else rng.uniform(0.5, 2.0), "abc"[i % 3]))
    return pd.DataFrame(rows, columns=["onset", "duration", "trial_type"])


def running_integral(tau, delay, dispersion):
    """The HRF's integral over [0, min(tau, KERNEL)]: shape delay / dispersion, rate dispersion."""
    x = np.clip(tau, 0.0, KERNEL)
    return (gammainc(delay / dispersion, dispersion * x) -
            gammainc(UNDERSHOOT_DELAY / UNDERSHOOT_DISPERSION, UNDERSHOOT_DISPERSION * x) / RATIO)


def density(tau, delay, dispersion):
    from scipy.stats import gamma
    inside = (tau > 0) & (tau <= KERNEL)
    t = np.where(inside, tau, 1.0)
    value = (gamma.pdf(t, delay / dispersion, scale=1 / dispersion) -
             gamma.pdf(t, UNDERSHOOT_DELAY / UNDERSHOOT_DISPERSION, scale=1 / UNDERSHOOT_DISPERSION) / RATIO)
    return np.where(inside, value, 0.0)


def regressor(events, times, delay=DELAY, dispersion=DISPERSION):
    area = running_integral(np.array(KERNEL), delay, dispersion)
    out = np.zeros_like(times)
    for onset, duration in zip(events.onset, events.duration):
        since = times - onset
        if duration > 0:
            out += (running_integral(since, delay, dispersion) - running_integral(since - duration, delay, dispersion))
        else:
            out += density(since, delay, dispersion)
    return out / area


def cosines(n):
    count = int(math.floor(2 * n * TR / HIGH_PASS))
    i = np.arange(n)
    return [math.sqrt(2.0 / n) * np.cos(math.pi * k * (i + 0.5) / n) for k in range(1, count + 1)]


def weights(text, names, width):
    expression = text.split("=", 1)[1] if "=" in text else text
    rows = []
    for row in expression.split(";"):
        c = np.zeros(width)
        for term in row.replace("-", "+-").split("+"):
            term = term.strip()
            if not term:
                continue
            sign = -1.0 if term.startswith("-") else 1.0
            factor, _, column = term.lstrip("-").strip().rpartition("*")
            c[names.index(column.strip())] += sign * (float(factor) if factor else 1.0)
        rows.append(c)
    return np.array(rows)


def figures(x, names, conditions):
    """Every figure --efficiency prints, and the one-row contrasts' estimators."""
    n = x.shape[0]
    v = RHO ** np.abs(np.subtract.outer(np.arange(n), np.arange(n)))
    v_inv_x = np.linalg.solve(v, x)
    m_inv = np.linalg.inv(x.T @ v_inv_x)
    plain_inv = np.linalg.inv(x.T @ x)
    out = {"contrasts": [], "regressors": [], "estimators": []}
    for text in CONTRASTS:
        c = weights(text, names, x.shape[1])
        variance = np.trace(c @ m_inv @ c.T)
        item = {"variance": variance, "efficiency": 1 / variance}
        if len(c) == 1:
            row = c[0]
            used = np.flatnonzero(row)
            xc, cc = x[:, used], row[used]
            q = np.linalg.inv(xc.T @ xc)
            e = xc @ q @ cc / (cc @ q @ cc)
            item["nsd"] = math.sqrt(variance)
            item["vif"] = (row @ plain_inv @ row) * np.sum((e - e.mean()) ** 2)
            out["estimators"].append((row @ m_inv @ v_inv_x.T, sum(row[names.index(k)] for k in conditions)))
        out["contrasts"].append(item)
    for j in range(len(names)):
        out["regressors"].append(plain_inv[j, j] * np.sum((x[:, j] - x[:, j].mean()) ** 2))
    scaled = x / np.linalg.norm(x, axis=0)
    singular = np.linalg.svd(scaled, compute_uv=False)
    out["condition_number"] = singular[0] / singular[-1]
    return out


def grid(centre, span):
    return centre + span * (np.arange(STEPS) - (STEPS - 1) / 2) / ((STEPS - 1) / 2)


def relative(a, b):
    return abs(a - b) / max(abs(b), 1e-300)


def benchmark_times(binary, repeats):
    done = subprocess.run([binary, f"--benchmark_repetitions={repeats}", "--benchmark_format=json",
                           "--benchmark_filter=BM_Efficiency_|BM_RobustnessMap"],
                          capture_output=True, text=True, check=True, env=ENV)
    times = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            times[entry["run_name"].split("_10Minutes")[0]] = (entry["real_time"], entry["cpu_time"])
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--hrfplot", required=True)
    parser.add_argument("--benchmark", required=True, help="the efficiency_benchmark program")
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        events = random_design(np.random.default_rng(SEED))
        path = os.path.join(folder, "sub-01_task-bench_events.tsv")
        events.to_csv(path, sep="\t", index=False)
        common = [args.hrfplot, f"--tr={TR}", f"--volumes={VOLUMES}", "--derivatives", f"--events={path}"]
        exported = subprocess.run(common + ["--export-design=-", "--format=csv"], capture_output=True, text=True,
                                  check=True, env=ENV).stdout
        design = pd.read_csv(io.StringIO(exported))
        names = list(design.columns[1:])
        conditions = sorted(events.trial_type.unique())
        times = design["time"].to_numpy()
        efficiency = [*common, "--efficiency", f"--ar1={RHO}", *[f"--contrast={c}" for c in CONTRASTS]]
        ours = json.loads(subprocess.run(efficiency, capture_output=True, text=True, check=True, env=ENV).stdout)

        def update():
            columns = {k: regressor(events[events.trial_type == k], times) for k in conditions}
            x = np.column_stack([columns[name] if name in columns else design[name].to_numpy() for name in names] +
                                cosines(VOLUMES) + [np.ones(VOLUMES)])
            return columns, figures(x, names, conditions)

        def robustness(estimators):
            cells = np.full((len(estimators), STEPS, STEPS), np.nan)
            for r, dispersion in enumerate(grid(DISPERSION, DISPERSION_SPAN * DISPERSION)):
                for c, delay in enumerate(grid(DELAY, DELAY_SPAN)):
                    y = regressor(events, times, delay, dispersion)
                    for k, (w, _) in enumerate(estimators):
                        cells[k, r, c] = w @ y
            return cells

        update_times, map_times = [], []
        for _ in range(args.repeats):
            start = time.perf_counter()
            columns, peer = update()
            update_times.append(time.perf_counter() - start)
            start = time.perf_counter()
            cells = robustness(peer["estimators"])
            map_times.append(time.perf_counter() - start)

        regressor_difference = max(np.max(np.abs(columns[k] - design[k].to_numpy())) /
                                   np.max(np.abs(design[k].to_numpy())) for k in conditions)
        differences = []
        for mine, theirs in zip(ours["contrasts"], peer["contrasts"]):
            differences += [relative(mine[key], theirs[key]) for key in theirs]
        differences += [relative(mine["vif"], theirs) for mine, theirs in zip(ours["regressors"], peer["regressors"])]
        differences.append(relative(ours["condition_number"], peer["condition_number"]))

        # The map's cells from hrfplot: --true-from with each cell's HRF.
        map_difference = 0.0
        for r, dispersion in enumerate(grid(DISPERSION, DISPERSION_SPAN * DISPERSION)):
            for c, delay in enumerate(grid(DELAY, DELAY_SPAN)):
                truth = f"--true-from=--response-delay={delay!r} --response-dispersion={dispersion!r}"
                done = subprocess.run(efficiency + [truth], capture_output=True, text=True, env=ENV)
                if done.returncode != 0:
                    print(f"cell delay {delay} dispersion {dispersion}: {done.stderr.strip()}", file=sys.stderr)
                    continue
                estimates = [item["estimate"] for item in json.loads(done.stdout)["contrasts"] if "estimate" in item]
                for k, estimate in enumerate(estimates):
                    map_difference = max(map_difference, abs(estimate - cells[k, r, c]) / max(1.0, abs(cells[k, r, c])))

    hrfplot = benchmark_times(args.benchmark, args.repeats)
    load = os.getloadavg()[0]
    print(f"load average {load:.1f}; hrfplot medians of {args.repeats}, numpy best of {args.repeats}")
    print(f"{'':34} {'hrfplot wall':>12} {'hrfplot CPU':>11} {'numpy':>10} {'largest difference':>19}")
    wall, cpu = hrfplot["BM_Efficiency"]
    print(f"{'regressors + efficiency':34} {wall:9.2f} ms {cpu:8.2f} ms {min(update_times) * 1e3:7.1f} ms "
          f"{max(differences):19.1e}")
    wall, cpu = hrfplot["BM_RobustnessMap"]
    print(f"{'robustness map, 9 x 9':34} {wall:9.2f} ms {cpu:8.2f} ms {min(map_times) * 1e3:7.1f} ms "
          f"{map_difference:19.1e}")
    print(f"main regressors, numpy against --export-design: {regressor_difference:.1e} of the peak")
    return 0


if __name__ == "__main__":
    sys.exit(main())
