#!/usr/bin/python3
"""The double-gamma response sampled with SciPy, as a peer for model_benchmark.

Prints the best time per sample at 2^20 samples after checking, loosely, that
the values agree with the model's at the defaults. The rate theta of the model
is scipy's 1/scale.
"""

import argparse
import math
import sys
import time

import numpy as np
from scipy.stats import gamma

MAX_SAMPLES = 1 << 20
DEFAULTS = dict(tr=2.0, onset=0.0, kernel_length=32.0, response_delay=6.0,
                response_dispersion=1.0, undershoot_delay=16.0,
                undershoot_dispersion=1.0, ratio=6.0)


def double_gamma(tr, onset, kernel_length, response_delay, response_dispersion,
                 undershoot_delay, undershoot_dispersion, ratio):
    n = min(int(kernel_length / tr), MAX_SAMPLES)
    times = np.arange(n) * tr
    t = times - onset
    # The density is evaluated everywhere and masked after: cheaper than
    # indexing with the mask, and the peer should be the faster of the two.
    after = t > 0
    response = np.where(after, gamma.pdf(t, a=response_delay / response_dispersion,
                                         scale=1.0 / response_dispersion), 0.0)
    undershoot = np.where(after, gamma.pdf(t, a=undershoot_delay / undershoot_dispersion,
                                           scale=1.0 / undershoot_dispersion) / ratio, 0.0)
    return times, response, undershoot, response - undershoot


def literal_pdf(x, k, theta):
    return theta ** k * x ** (k - 1) * math.exp(-theta * x) / math.gamma(k)


def check_against_model():
    problems = []
    times, response, undershoot, hrf = double_gamma(**DEFAULTS)
    if len(times) != 16:
        problems.append(f"{len(times)} samples at the defaults, not 16")
    # Values the model gives at the defaults, to single precision.
    for label, got, want in (("response(6)", response[3], 0.160623),
                             ("undershoot(16)", undershoot[8], 0.0165363)):
        if not math.isclose(got, want, rel_tol=1e-5):
            problems.append(f"{label} = {got:.7g}, model gives {want}")

    # Unit dispersions cannot tell a rate from a scale, nor a zero onset the
    # sign of the shift, so every sample is also checked against the density
    # written out term by term with neither.
    params = dict(DEFAULTS, onset=1.5, response_dispersion=2.0, undershoot_dispersion=0.5)
    times, response, undershoot, hrf = double_gamma(**params)
    k_r = params["response_delay"] / params["response_dispersion"]
    k_u = params["undershoot_delay"] / params["undershoot_dispersion"]
    close = dict(rtol=1e-6, atol=1e-9)
    for i, time_ in enumerate(times):
        t = time_ - params["onset"]
        r = literal_pdf(t, k_r, params["response_dispersion"]) if t > 0 else 0.0
        u = literal_pdf(t, k_u, params["undershoot_dispersion"]) / params["ratio"] if t > 0 else 0.0
        if not (np.isclose(response[i], r, **close) and np.isclose(undershoot[i], u, **close)
                and np.isclose(hrf[i], r - u, **close)):
            problems.append(f"sample {i} at time {time_}: {response[i]}, {undershoot[i]}, {hrf[i]};"
                            f" formula gives {r}, {u}, {r - u}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()

    problems = check_against_model()
    if problems:
        print("scipy peer disagrees with the model:", *problems, sep="\n  ", file=sys.stderr)
        return 1

    params = dict(DEFAULTS, tr=DEFAULTS["kernel_length"] / MAX_SAMPLES)
    best = math.inf
    for _ in range(args.repeats):
        start = time.perf_counter()
        times, *_ = double_gamma(**params)
        best = min(best, time.perf_counter() - start)
    if len(times) != MAX_SAMPLES:
        print(f"peer made {len(times)} samples, not {MAX_SAMPLES}", file=sys.stderr)
        return 1
    print(f"{best / MAX_SAMPLES * 1e9:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
