#!/usr/bin/python3
"""The function `hrfplot --as=nilearn` prints, run in nilearn's place.

nilearn is not installed here, so its documented algorithm for a regressor
(compute_regressor) is restated (the grid and boxcar from bench/regressor_peer.py):
a high-resolution grid of frame times spaced
about t_r / oversampling, onsets and offsets placed on it by searchsorted
(rounded up), the kernel convolved with np.convolve, the result interpolated
linearly at the frame times. A callable hrf_model(t_r, oversampling) is
convolved as it returns it; nilearn's own models ("spm", "glover") come from
_gamma_difference_hrf: gamma.pdf on linspace(0, time_length,
rint(time_length / dt)) - onset with loc=dt, the undershoot multiplied by
ratio, the whole divided by its sum.

For each parameter set and TR, a block design's regressor made with the
printed function must be the one nilearn's own model gives for the same HRF
(its keywords read from the printed text, the onset moved back one
oversampled step for the loc=dt), to the grids' difference; so a long block
levels off near 1 and the regressors do not depend on the TR.

    tests/nilearn_text_check.py --hrfplot build/hrfplot
"""

import argparse
import pathlib
import re
import subprocess
import sys

import numpy as np
from scipy.stats import gamma

# The grid and the boxcar, as the regressor benchmark restates them.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))
from regressor_peer import nilearn_stimulus  # noqa: E402

OVERSAMPLING = 50
MIN_ONSET = -24.0
RUN_SECONDS = 300.0
# 20-s blocks every 60 s, and one impulse between two of them.
EVENTS = [(10.0 + 60.0 * k, 20.0, 1.0) for k in range(5)] + [(45.0, 0.0, 1.0)]
TRS = (2.0, 0.8)
# nilearn's linspace spans the kernel with one point fewer than its spacing
# needs (0.125 % compression at t_r 2); the printed function is sampled every
# dt exactly. What the two grids leave, relative to the peak, is below this.
GRID_TOLERANCE = 5e-3

PARAMETER_SETS = {
    "defaults": [],
    "A": ["--kernel-length=30", "--onset=1.3", "--response-delay=5.2", "--response-dispersion=0.8",
          "--undershoot-delay=14.7", "--undershoot-dispersion=1.3", "--ratio=4.5"],
    "B": ["--onset=-1", "--response-delay=7", "--response-dispersion=1.25", "--undershoot-delay=12",
          "--undershoot-dispersion=0.9", "--ratio=10"],
}


def regressor(frame_times, kernel):
    grid, stick = nilearn_stimulus(EVENTS, frame_times, OVERSAMPLING, MIN_ONSET)
    convolved = np.convolve(stick, kernel)[:stick.size]
    return np.interp(frame_times, grid, convolved)


def gamma_difference_hrf(t_r, time_length, onset, delay, undershoot, dispersion, u_dispersion, ratio):
    """nilearn's own model for these keywords, as its documentation describes it."""
    dt = t_r / OVERSAMPLING
    times = np.linspace(0, time_length, int(np.rint(float(time_length) / dt))) - onset
    h = (gamma.pdf(times, delay / dispersion, loc=dt, scale=dispersion) -
         ratio * gamma.pdf(times, undershoot / u_dispersion, loc=dt, scale=u_dispersion))
    return h / h.sum()


def printed_function(hrfplot, options):
    text = subprocess.run([hrfplot, *options, "--as=nilearn"], check=True, capture_output=True, text=True).stdout
    namespace = {}
    exec(text, namespace)
    keywords = eval(re.search(r"p = (dict\(.*\))", text).group(1))
    return namespace["hrfplot_hrf"], keywords


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--hrfplot", required=True)
    args = parser.parse_args()
    failures = []
    for name, options in PARAMETER_SETS.items():
        function, k = printed_function(args.hrfplot, options)
        plateaus = []
        for t_r in TRS:
            frame_times = np.arange(0.0, RUN_SECONDS, t_r)
            ours = regressor(frame_times, function(t_r, OVERSAMPLING))
            nilearns = regressor(frame_times, gamma_difference_hrf(
                t_r, k["time_length"], k["onset"] - t_r / OVERSAMPLING, k["delay"], k["undershoot"],
                k["dispersion"], k["u_dispersion"], k["ratio"]))
            peak = np.abs(nilearns).max()
            difference = np.abs(ours - nilearns).max() / peak
            plateaus.append(ours.max())
            print(f"{name}, t_r {t_r}: largest regressor {ours.max():.4f} (nilearn's model {nilearns.max():.4f}), "
                  f"difference {difference:.2e} of the peak")
            if not difference < GRID_TOLERANCE:
                failures.append(f"{name}, t_r {t_r}: the regressors differ by {difference:.2e} of the peak")
        if not abs(plateaus[0] - plateaus[1]) < GRID_TOLERANCE * max(plateaus):
            failures.append(f"{name}: the block's level depends on the TR: {plateaus}")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
