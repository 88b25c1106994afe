#!/usr/bin/python3
"""`hrfplot --efficiency` against the same figures computed with numpy.

For seeded random designs (jittered events of three conditions, derivatives
on and off), every drift model and AR(1) coefficients 0 and 0.5, the design
columns are taken from `--export-design` (the design itself is tested
elsewhere) and the model is rebuilt here from the packages' own formulas:
SPM's and nilearn's cosines, 3dDeconvolve's Legendre polynomials with their
means removed, the constant; V with ρ^|i − j|, M = Xᵀ V⁻¹ X by numpy's solve.
Each contrast's variance, efficiency, nsd and VIF, each regressor's VIF, the
condition number and the expected estimates under a later true HRF must agree
to 1e-9 relative. Then refusals: each bad request exits 2 with its reason and
prints no JSON.

    tests/efficiency_check.py --hrfplot build/hrfplot
"""

import argparse
import io
import json
import math
import pathlib
import subprocess
import sys
import tempfile

import numpy as np
import pandas as pd

TOLERANCE = 1e-9


def run(hrfplot, *arguments):
    return subprocess.run([hrfplot, *arguments], capture_output=True, text=True)


def events_file(folder, seed, run_seconds):
    rng = np.random.default_rng(seed)
    rows, onset = [], 4.0
    while onset < run_seconds - 25:
        rows.append((onset, rng.choice([0.0, 0.5, 1.5, 3.0]), rng.choice(["go", "stop", "wait"])))
        onset += rng.uniform(2.0, 8.0)
    path = pathlib.Path(folder) / f"sub-01_task-x_run-{seed}_events.tsv"
    pd.DataFrame(rows, columns=["onset", "duration", "trial_type"]).to_csv(path, sep="\t", index=False)
    return path


def drifts(model, n, tr, high_pass, polort):
    if model in ("spm", "nilearn"):
        cutoff = high_pass or (128.0 if model == "spm" else 100.0)
        count = int(math.floor(2 * n * tr / cutoff))
        if model == "nilearn":
            count = min(count, n - 1)
        i = np.arange(n)
        return [math.sqrt(2.0 / n) * np.cos(math.pi * k * (i + 0.5) / n) for k in range(1, count + 1)]
    if model == "afni":
        degree = polort if polort is not None else 1 + int(math.floor(n * tr / 150.0))
        x = 2 * np.arange(n) / (n - 1) - 1
        columns = []
        for k in range(1, degree + 1):
            p = np.polynomial.legendre.legval(x, [0] * k + [1])
            columns.append(p - p.mean())
        return columns
    return []


def relative(a, b):
    return abs(a - b) / max(abs(b), 1e-300)


def check_case(hrfplot, events, tr, derivatives, drift, ar1, contrasts, failures):
    common = [f"--events={events}", f"--tr={tr}"] + (["--derivatives"] if derivatives else [])
    design = pd.read_csv(io.StringIO(run(hrfplot, *common, "--export-design=-", "--format=csv").stdout))
    names = list(design.columns[1:])
    truth = "--from=--response-delay=7 --undershoot-delay=15"
    done = run(hrfplot, *common, "--efficiency", f"--drift={drift}", f"--ar1={ar1}",
               *[f"--contrast={c}" for c in contrasts], truth.replace("--from", "--true-from"))
    label = f"{events.name} tr {tr} derivatives {derivatives} drift {drift} ar1 {ar1}"
    if done.returncode != 0:
        failures.append(f"{label}: exit {done.returncode}: {done.stderr}")
        return
    report = json.loads(done.stdout)
    true_design = pd.read_csv(io.StringIO(run(hrfplot, *common, "--response-delay=7", "--undershoot-delay=15",
                                               "--export-design=-", "--format=csv").stdout))

    n = len(design)
    columns = [design[name].to_numpy() for name in names] + drifts(drift, n, tr, None, None) + [np.ones(n)]
    x = np.column_stack(columns)
    if report["columns"][: len(names)] != names or len(report["columns"]) != x.shape[1]:
        failures.append(f"{label}: columns {report['columns']}")
        return
    v = ar1 ** np.abs(np.subtract.outer(np.arange(n), np.arange(n)))
    v_inv_x = np.linalg.solve(v, x)
    m_inv = np.linalg.inv(x.T @ v_inv_x)
    plain_inv = np.linalg.inv(x.T @ x)
    conditions = [name for name in names if not name.endswith(("_derivative", "_dispersion"))]
    y_true = sum(true_design[name].to_numpy() for name in conditions)
    expected = m_inv @ (v_inv_x.T @ y_true)

    def weights(text):
        expression = text.split("=", 1)[1] if "=" in text else text
        rows = []
        for row in expression.split(";"):
            c = np.zeros(x.shape[1])
            for term in row.replace("-", "+-").split("+"):
                term = term.strip()
                if not term:
                    continue
                sign = -1.0 if term.startswith("-") else 1.0
                term = term.lstrip("-").strip()
                factor, _, column = term.rpartition("*")
                c[names.index(column.strip())] += sign * (float(factor) if factor else 1.0)
            rows.append(c)
        return np.array(rows)

    texts = contrasts or conditions
    for text, figures in zip(texts, report["contrasts"]):
        c = weights(text)
        variance = np.trace(c @ m_inv @ c.T)
        checks = [("variance", figures["variance"], variance), ("efficiency", figures["efficiency"], 1 / variance)]
        if len(c) == 1:
            row = c[0]
            used = np.flatnonzero(row)
            xc, cc = x[:, used], row[used]
            q = np.linalg.inv(xc.T @ xc)
            e = xc @ q @ cc / (cc @ q @ cc)
            checks += [("nsd", figures["nsd"], math.sqrt(variance)),
                       ("vif", figures["vif"], (row @ plain_inv @ row) * np.sum((e - e.mean()) ** 2)),
                       ("estimate", figures["estimate"], row @ expected),
                       ("truth", figures["truth"], sum(row[names.index(name)] for name in conditions))]
        for what, got, want in checks:
            if relative(got, want) > TOLERANCE:
                failures.append(f"{label}: contrast {figures['name']} {what} {got!r}, numpy {want!r}")
    for j, figures in enumerate(report["regressors"]):
        others = np.delete(x, j, axis=1)
        fitted = others @ np.linalg.lstsq(others, x[:, j], rcond=None)[0]
        r2 = 1 - np.sum((x[:, j] - fitted) ** 2) / np.sum((x[:, j] - x[:, j].mean()) ** 2)
        if relative(figures["vif"], 1 / (1 - r2)) > TOLERANCE:
            failures.append(f"{label}: VIF of {figures['name']} {figures['vif']!r}, numpy {1 / (1 - r2)!r}")
    scaled = x / np.linalg.norm(x, axis=0)
    singular = np.linalg.svd(scaled, compute_uv=False)
    if relative(report["condition_number"], singular[0] / singular[-1]) > TOLERANCE:
        failures.append(f"{label}: condition number {report['condition_number']!r}")


REFUSALS = [
    (["--contrast=go - went"], "'went' is not a column"),
    (["--contrast=x=go - go"], "weighs every column 0"),
    (["--ar1=1"], "--ar1: '1' is not a number from 0 to below 1"),
    (["--drift=fsl"], "unknown drift model 'fsl'"),
    (["--drift=afni", "--high-pass=100"], "--high-pass is for the cosine drifts"),
    (["--drift=afni", "--polort=400"], "but the run only"),
    (["--metrics"], "can write to the standard output"),
    (["--true-from=nonsense"], "--true-from:"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hrfplot", required=True)
    hrfplot = parser.parse_args().hrfplot
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for seed, tr, derivatives in [(1, 2.0, False), (2, 0.8, True), (3, 1.5, True)]:
            events = events_file(folder, seed, 300.0)
            for drift in ["spm", "nilearn", "afni", "none"]:
                for ar1 in [0.0, 0.5]:
                    check_case(hrfplot, events, tr, derivatives, drift, ar1,
                               ["go-stop=go - stop", "mean=0.5*go + 0.5*stop", "any=go; stop; wait"], failures)
            check_case(hrfplot, events, tr, derivatives, "spm", 0.3, [], failures)

        events = events_file(folder, 4, 200.0)
        for arguments, reason in REFUSALS:
            done = run(hrfplot, f"--events={events}", "--efficiency", *arguments)
            if done.returncode != 2 or reason not in done.stderr or done.stdout:
                failures.append(f"{arguments}: exit {done.returncode}, stderr {done.stderr!r}, stdout {done.stdout!r}")
        silent = pathlib.Path(folder) / "silent_events.tsv"
        silent.write_text("onset\tduration\ttrial_type\n10\t1\tgo\n5000\t1\tlate\n")
        done = run(hrfplot, f"--events={silent}", "--volumes=100", "--efficiency")
        if done.returncode != 2 or "'late' is 0 at every volume" not in done.stderr:
            failures.append(f"a condition outside the run: exit {done.returncode}, {done.stderr!r}")

    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"efficiency check: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
