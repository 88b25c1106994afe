#!/usr/bin/env python3
"""The peer of `hrfplot --fit=FILE`: the fit a scientist writes with SciPy.

Reads a CSV of `time,hrf`, fits the double-gamma HRF (onset, response delay and
dispersion, undershoot delay and dispersion, ratio, and an amplitude) with
scipy.optimize.curve_fit from the default HRF, and prints the parameters with
their standard errors as one JSON line, as hrfplot does. Run as a whole
process by scripts/compare-startup, so Python's and SciPy's start-up count as
hrfplot's own does.

    /usr/bin/python3 bench/fit_peer.py curve.csv
"""
import json
import sys

import numpy as np
from scipy.optimize import curve_fit
from scipy.stats import gamma


def double_gamma(t, onset, delay, dispersion, u_delay, u_dispersion, ratio, scale):
    # hrfplot's terms: shape delay / dispersion and rate dispersion for each gamma.
    s = t - onset
    response = gamma.pdf(s, delay / dispersion, scale=1.0 / dispersion)
    undershoot = gamma.pdf(s, u_delay / u_dispersion, scale=1.0 / u_dispersion)
    return scale * (response - undershoot / ratio)


def main():
    table = np.genfromtxt(sys.argv[1], delimiter=",", names=True)
    time, values = table["time"], table["hrf"]
    start = [0.0, 6.0, 1.0, 16.0, 1.0, 6.0, 1.0]
    lower = [-np.inf, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, -np.inf]
    fitted, covariance = curve_fit(double_gamma, time, values, p0=start, bounds=(lower, np.inf), maxfev=20000)
    residual = values - double_gamma(time, *fitted)
    names = ["onset", "response-delay", "response-dispersion", "undershoot-delay", "undershoot-dispersion", "ratio", "scale"]
    errors = np.sqrt(np.diag(covariance))
    result = dict(zip(names, map(float, fitted)))
    result["rmse"] = float(np.sqrt(np.mean(residual**2)) / np.max(np.abs(values)))
    result["errors"] = dict(zip(names, map(float, errors)))
    print(json.dumps(result))


if __name__ == "__main__":
    main()
