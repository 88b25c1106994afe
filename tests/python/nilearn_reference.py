"""nilearn's design-matrix algorithm as its documentation and code describe it,
written in numpy (nilearn cannot be installed here): the reference the tests
run at high oversampling and the peer bench/python_peer.py times at nilearn's
default."""

import numpy as np
from scipy import stats

# nilearn's HRFs: (delay, undershoot, dispersion, undershoot dispersion, ratio).
SPM = (6.0, 16.0, 1.0, 1.0, 0.167)
GLOVER = (6.0, 12.0, 0.9, 0.9, 0.48)


def fft_convolve(signal, kernel):
    """np.convolve(signal, kernel)[:signal.size] by FFT, for the finest grids."""
    size = signal.size + kernel.size - 1
    return np.fft.irfft(np.fft.rfft(signal, size) * np.fft.rfft(kernel, size), size)[:signal.size]


def direct_convolve(signal, kernel):
    """What nilearn does: np.convolve, cut to the signal's length."""
    return np.convolve(signal, kernel)[:signal.size]


def grid_kernel(tr, oversampling, delay, undershoot, dispersion, u_dispersion, ratio, onset=0.0):
    """A gamma difference sampled on linspace(0, 32, rint(32/dt)), one step late,
    divided by its sum."""
    dt = tr / oversampling
    t = np.linspace(0, 32.0, int(np.rint(32.0 / dt))) - onset
    h = (stats.gamma.pdf(t, delay / dispersion, loc=dt, scale=dispersion)
         - ratio * stats.gamma.pdf(t, undershoot / u_dispersion, loc=dt, scale=u_dispersion))
    return h / h.sum()


def grid_kernels(model, tr, oversampling, fir_delays):
    if model == "fir":
        return [np.r_[np.zeros(d * oversampling), np.ones(oversampling) / oversampling] for d in fir_delays]
    if model is None:
        return [np.r_[1.0, np.zeros(oversampling - 1)]]
    family = SPM if model.startswith("spm") else GLOVER
    main = grid_kernel(tr, oversampling, *family)
    kernels = [main]
    if "derivative" in model:
        kernels.append((main - grid_kernel(tr, oversampling, *family, onset=0.1)) / 0.1)
    if "dispersion" in model:
        delay, undershoot, disp, _, ratio = family
        kernels.append((grid_kernel(tr, oversampling, delay, undershoot, disp, 1.0, ratio)
                        - grid_kernel(tr, oversampling, delay, undershoot, disp + 0.01, 1.0, ratio)) / 0.01)
    return kernels


def reference_regressors(condition, model, frame_times, oversampling, fir_delays=(0,), min_onset=-24,
                         convolve=fft_convolve):
    onsets, durations, amplitudes = condition
    n = frame_times.size
    tr = np.min(np.diff(frame_times))
    count = (n - 1) / (frame_times.max() - frame_times.min()) * (
        frame_times.max() * (1 + 1 / (n - 1)) - frame_times.min() - min_onset) * oversampling + 1
    grid = np.linspace(frame_times.min() + min_onset, frame_times.max() * (1 + 1 / (n - 1)), int(np.rint(count)))
    stimulus = np.zeros(grid.size)
    first = np.minimum(np.searchsorted(grid, onsets), grid.size - 1)
    last = np.minimum(np.searchsorted(grid, onsets + durations), grid.size - 1)
    last = np.where((last < grid.size - 1) & (last == first), last + 1, last)
    np.add.at(stimulus, first, amplitudes)
    np.add.at(stimulus, last, -amplitudes)
    stimulus = np.cumsum(stimulus)
    columns = []
    for kernel in grid_kernels(model, tr, oversampling, fir_delays):
        convolved = convolve(stimulus, kernel)
        if model == "fir" and oversampling > 1:
            columns.append(np.interp(frame_times, grid[:1 - oversampling], convolved[oversampling - 1:]))
        else:
            columns.append(np.interp(frame_times, grid, convolved))
    matrix = np.column_stack(columns)
    if model != "fir":
        for i in range(1, matrix.shape[1]):
            matrix[:, i] -= (matrix[:, i] @ matrix[:, :i]) @ np.linalg.pinv(matrix[:, :i])
    return matrix
