#!/usr/bin/python3
"""The closest single gamma to hrfplot's double gamma, found with SciPy, as a
peer for the one-gamma notes of `hrfplot --as` (AFNI's GAM(p,q), FSL FEAT's
"Gamma" convolution).

Re-implements, from the published formulas: the HRF (scipy gamma densities,
shape delay/dispersion, rate dispersion), AFNI's GAM(p,q) = (t/(p q))^p
e^(p - t/q), and FEAT's gammapdf(x, mean, variance) moved by its phase
(positive values move the series earlier; in whole 0.05 s steps). For each
parameter set it finds, with scipy.optimize.least_squares from several
starts, the gamma closest to the HRF in least squares over the kernel
(points every 0.05 s from 0 to the kernel length, the amplitude solved
exactly): GAM starting at the onset, FEAT's gamma with a free phase rounded
to 0.05 s. It prints each with its RMS residual and its largest difference
in % of the HRF's peak.

With --hrfplot=PATH it also runs `PATH --as=all` for each set, reads the
numbers hrfplot prints and fails (exit 1) unless they are SciPy's to their
printed digits and leave SciPy's residual.
"""

import argparse
import math
import re
import subprocess
import sys

import numpy as np
from scipy.optimize import least_squares
from scipy.stats import gamma

# tr, kernel length, onset, response delay and dispersion, undershoot delay and dispersion, ratio
SETS = {
    "defaults": (2.0, 32.0, 0.0, 6.0, 1.0, 16.0, 1.0, 6.0),
    "A": (0.8, 30.0, 1.3, 5.2, 0.8, 14.7, 1.3, 4.5),
    "B": (1.5, 32.0, -1.0, 7.0, 1.25, 12.0, 0.9, 10.0),
}
OPTIONS = ("tr", "kernel-length", "onset", "response-delay", "response-dispersion",
           "undershoot-delay", "undershoot-dispersion", "ratio")
STEP, MAX_POINTS = 0.05, 1001
PHASE_STEPS = 20  # per second


def as_float32(values):
    return [float(np.float32(v)) for v in values]


def hrf(t, onset, rd, rdisp, ud, udisp, ratio):
    x = t - onset
    inside = x > 0
    x = np.where(inside, x, 1.0)
    h = gamma.pdf(x, rd / rdisp, scale=1 / rdisp) - gamma.pdf(x, ud / udisp, scale=1 / udisp) / ratio
    return np.where(inside, h, 0.0)


def grid(length):
    points = min(math.ceil(length / STEP) + 1, MAX_POINTS)
    return np.linspace(0.0, length, points)


def afni_gam(t, p, q):
    x = np.maximum(t, 0.0)
    return np.where(t > 0, (x / (p * q)) ** p * np.exp(p - x / q), 0.0)


def feat_gamma(t, phase, mean, sigma):
    variance = sigma * sigma
    return gamma.pdf(t + phase, mean * mean / variance, scale=variance / mean)


def residual(h, g):
    """(RMS, largest |difference|) in % of the peak, the amplitude solved exactly."""
    r = (g @ h) / (g @ g) * g - h
    peak = np.max(np.abs(h))
    return 100 * math.sqrt(np.mean(r * r)) / peak, 100 * np.max(np.abs(r)) / peak


def closest(h, curve, starts):
    """The x of curve(x) closest to h in least squares with a free amplitude, from each start."""
    def f(x):
        g = curve(x)
        gg = g @ g
        return h if not gg > 0 else (g @ h) / gg * g - h
    runs = [least_squares(f, x0, xtol=1e-14, ftol=1e-14, gtol=1e-14) for x0 in starts]
    return min(runs, key=lambda r: r.cost).x


def fits(values):
    tr, length, onset, rd, rdisp, ud, udisp, ratio = values
    t = grid(length)
    h = hrf(t, onset, rd, rdisp, ud, udisp, ratio)
    starts = [(math.log(s), math.log(s / m)) for s in (2.0, 6.0, 12.0) for m in (4.0, 6.0, 8.0)]
    # GAM(p,q): log shape and log rate, started at the onset.
    x = closest(h, lambda x: gamma.pdf(t - onset, math.exp(x[0]), scale=math.exp(-x[1])), starts)
    shape, rate = math.exp(x[0]), math.exp(x[1])
    afni = {"p": shape - 1, "q": 1 / rate}
    afni["residual"] = residual(h, afni_gam(t - onset, afni["p"], afni["q"]))
    # FEAT: the start free, then rounded to 0.05 s and the shape and rate fitted again.
    x = closest(h, lambda x: gamma.pdf(t - x[2], math.exp(x[0]), scale=math.exp(-x[1])),
                [(a, b, onset + d) for a, b in starts for d in (-2.0, 0.0, 2.0)])
    start = round(x[2] * PHASE_STEPS) / PHASE_STEPS
    x = closest(h, lambda y: gamma.pdf(t - start, math.exp(y[0]), scale=math.exp(-y[1])), [x[:2]])
    shape, rate = math.exp(x[0]), math.exp(x[1])
    fsl = {"phase": -start, "mean": shape / rate, "sigma": math.sqrt(shape) / rate}
    fsl["residual"] = residual(h, feat_gamma(t, fsl["phase"], fsl["mean"], fsl["sigma"]))
    return t, h, afni, fsl


def hrfplot_numbers(program, values):
    args = [program, "--as=all"] + [f"--{k}={v:g}" for k, v in zip(OPTIONS, values)]
    text = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    gam = re.search(r"'GAM\(([^,]+),([^)]+)\)'", text)
    afni_rest = text[gam.end():]
    fsl_rest = text[text.index("# Closest one-gamma alternative"):]

    def stated(rest):
        found = re.search(r"RMS residual ([^ ]+) %.*?largest difference ([^ ]+) %", rest)
        return float(found.group(1)), float(found.group(2))

    def fsf(key):
        return float(re.search(r"#   set fmri\(" + key + r"1\) (\S+)", fsl_rest).group(1))
    afni = {"p": float(gam.group(1)), "q": float(gam.group(2)), "stated": stated(afni_rest)}
    fsl = {"phase": fsf("convolve_phase"), "sigma": fsf("gammasigma"), "mean": fsf("gammadelay"),
           "stated": stated(fsl_rest)}
    return afni, fsl


def compare(name, family, ours, theirs, keys, measured):
    """Problems with hrfplot's numbers (theirs) against SciPy's (ours)."""
    problems = []
    for key in keys:
        if not math.isclose(ours[key], theirs[key], rel_tol=1e-3, abs_tol=1e-3):
            problems.append(f"{name} {family}: {key} {theirs[key]} where SciPy finds {ours[key]:.6g}")
    for what, stated, own, here in zip(("RMS", "largest"), theirs["stated"], ours["residual"], measured):
        # Printed to three digits; in RMS, what least squares minimises, hrfplot's
        # numbers as printed must do as well as SciPy's optimum.
        if not math.isclose(stated, here, rel_tol=6e-3) or (what == "RMS" and here > own * 1.001 + 1e-9):
            problems.append(f"{name} {family}: {what} {stated} % stated, {here:.5g} % measured here, "
                            f"SciPy's optimum {own:.5g} %")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--hrfplot", help="the hrfplot program whose --as=all to check")
    args = parser.parse_args()
    problems = []
    print(f"{'set':9} {'family':16} {'numbers':50} {'RMS %':>7} {'largest %':>9}")
    for name, raw in SETS.items():
        values = as_float32(raw)
        t, h, afni, fsl = fits(values)
        print(f"{name:9} {'AFNI GAM(p,q)':16} {'p %.5g, q %.5g' % (afni['p'], afni['q']):50} "
              f"{afni['residual'][0]:7.3f} {afni['residual'][1]:9.3f}")
        print(f"{'':9} {'FEAT Gamma':16} "
              f"{'phase %g s, sigma %.5g s, mean lag %.5g s' % (fsl['phase'], fsl['sigma'], fsl['mean']):50} "
              f"{fsl['residual'][0]:7.3f} {fsl['residual'][1]:9.3f}")
        if args.hrfplot:
            theirs_afni, theirs_fsl = hrfplot_numbers(args.hrfplot, values)
            onset = values[2]
            problems += compare(name, "AFNI", afni, theirs_afni, ("p", "q"),
                                residual(h, afni_gam(t - onset, theirs_afni["p"], theirs_afni["q"])))
            problems += compare(name, "FSL", fsl, theirs_fsl, ("phase", "sigma", "mean"),
                                residual(h, feat_gamma(t, theirs_fsl["phase"], theirs_fsl["mean"],
                                                       theirs_fsl["sigma"])))
    for problem in problems:
        print(problem, file=sys.stderr)
    if args.hrfplot:
        print("hrfplot's numbers: " + ("as SciPy's" if not problems else f"{len(problems)} differences"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
