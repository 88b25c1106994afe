"""Exact drop-ins for nilearn's design-matrix functions.

``compute_regressor`` and ``make_first_level_design_matrix`` take nilearn's
arguments and return what nilearn returns (the same types, column names and
order, the same drift columns), with the regressors computed exactly: the
limit that nilearn's reach as its ``oversampling`` grows without bound.

nilearn rounds every onset and offset up onto a grid of TR / oversampling,
samples its kernel on that grid one step late, convolves and interpolates; at
the default oversampling of 50 its regressors are off by about 3 % of the peak
for impulses at TR 2 and by about 20 % for 0.1-s events. Here each event is
convolved with the continuous kernel in closed form.

The one effect of ``oversampling`` kept is the area nilearn gives an event of
zero duration: one grid step, TR / oversampling (the grid's "delta
function"), so that amplitudes stay comparable with nilearn's. Everything else
is independent of it.

What is the same as nilearn's by design: the HRFs (nilearn's "spm" and
"glover", 32-s kernels, each divided by its area as nilearn divides each
sampled kernel by its sum), the derivatives' steps (0.1 s for the time
derivative, 0.01 on the dispersion, with nilearn's own parameters), the
orthogonalisation of each condition's columns, the FIR windows, the drifts,
the regularisation of a rank-deficient matrix. What differs: the grid's error,
and events before ``frame_times[0] + min_onset``, which nilearn's warning says
are not considered (its grid moves them to the grid's start) and which are
dropped here.
"""

import warnings

import numpy as np

from . import _core
from ._hrf import HRF

__all__ = ["compute_regressor", "make_first_level_design_matrix"]

_KNOWN_MODELS = ["spm", "spm + derivative", "spm + derivative + dispersion", "fir", "glover",
                 "glover + derivative", "glover + derivative + dispersion", None]
# nilearn's kernels: 32 s long, finite differences of 0.1 s in time and 0.01 on the
# first gamma's dispersion (a scale).
_KERNEL_LENGTH = 32.0
_TIME_STEP = 0.1
_DISPERSION_STEP = 0.01
# (delay, undershoot, dispersion, undershoot dispersion, ratio) of nilearn's HRFs.
_SPM = (6.0, 16.0, 1.0, 1.0, 0.167)
_GLOVER = (6.0, 12.0, 0.9, 0.9, 0.48)


def _gamma_difference(delay, undershoot, dispersion, u_dispersion, ratio, onset=0.0):
    """A gamma density of mean delay and scale dispersion less ratio × the
    undershoot's, as (shape, rate, onset, weight) terms."""
    return [(delay / dispersion, 1.0 / dispersion, onset, 1.0),
            (undershoot / u_dispersion, 1.0 / u_dispersion, onset, -ratio)]


def _kernels(family, derivative, dispersion):
    """nilearn's kernels as parts (factor, terms), each part divided by its area."""
    delay, undershoot, disp, u_disp, ratio = family
    main = _gamma_difference(*family)
    kernels = [[(1.0, main)]]
    if derivative:
        step = 1.0 / _TIME_STEP
        kernels.append([(step, main), (-step, _gamma_difference(*family, onset=_TIME_STEP))])
    if dispersion:
        # nilearn's dispersion derivative keeps the undershoot's dispersion at 1
        # whatever the HRF's own.
        step = 1.0 / _DISPERSION_STEP
        kernels.append([(step, _gamma_difference(delay, undershoot, disp, 1.0, ratio)),
                        (-step, _gamma_difference(delay, undershoot, disp + _DISPERSION_STEP, 1.0, ratio))])
    return kernels


def _model_kernels(hrf_model):
    family, _, rest = hrf_model.partition(" + ")
    families = {"spm": _SPM, "glover": _GLOVER}
    if family not in families or rest not in ("", "derivative", "derivative + dispersion"):
        return None
    return _kernels(families[family], bool(rest), rest == "derivative + dispersion")


def _names(con_id, hrf_model, fir_delays):
    if hrf_model == "fir":
        names = [f"{con_id}_delay_{int(d)}" for d in fir_delays]
    elif isinstance(hrf_model, str) and hrf_model.endswith("+ derivative + dispersion"):
        names = [con_id, f"{con_id}_derivative", f"{con_id}_dispersion"]
    elif isinstance(hrf_model, str) and hrf_model.endswith("+ derivative"):
        names = [con_id, f"{con_id}_derivative"]
    else:
        names = [con_id]
    if len(set(names)) != len(names):
        raise ValueError(f"Computed regressor names are not unique: {names}")
    return names


def _frame_times(frame_times):
    times = np.asarray(frame_times, dtype=np.float64)
    if times.ndim != 1 or times.size < 2:
        raise ValueError("frame_times must hold two or more times")
    if not np.all(np.isfinite(times)):
        raise ValueError("frame_times must be finite numbers")
    if not np.all(np.diff(times) > 0):
        raise ValueError("frame_times must increase")
    return times


def _box_overlap(onsets, ends, starts, stops):
    """|[onset, end) ∩ [start, stop)| for every (time, event) pair."""
    return np.clip(np.minimum(ends[None, :], stops[:, None]) - np.maximum(onsets[None, :], starts[:, None]), 0, None)


def compute_regressor(exp_condition, hrf_model, frame_times, con_id="cond", oversampling=50, fir_delays=None,
                      min_onset=-24):
    """nilearn's compute_regressor, exact: the regressors of one condition at the
    frame times, and their names.

    exp_condition: (onsets, durations, amplitudes), shape (3, n_events). hrf_model:
    "spm", "glover", either with " + derivative" or " + derivative + dispersion",
    "fir" (a box of one TR per delay in ``fir_delays``, in scans), None (the events'
    boxcar itself), or an :class:`hrfplot.HRF` (its own kernel divided by its area).
    frame_times: increasing times in seconds. oversampling: kept only for the area of
    an event of zero duration, TR / oversampling as in nilearn (TR the smallest
    spacing of frame_times). min_onset: events starting before frame_times[0] +
    min_onset are dropped with a warning.

    Returns (array of shape (n_frames, n_regressors), names): con_id,
    con_id_derivative, con_id_dispersion or con_id_delay_<d>. The columns of one
    condition are orthogonalised in order, as nilearn does (not for FIR)."""
    times = _frame_times(frame_times)
    condition = np.asarray(exp_condition, dtype=np.float64)
    if condition.ndim != 2 or condition.shape[0] != 3:
        raise ValueError("exp_condition must be (onsets, durations, amplitudes), of shape (3, n_events)")
    if not np.all(np.isfinite(condition)):
        raise ValueError("exp_condition holds a value that is not a finite number")
    onsets, durations, amplitudes = condition
    if np.any(durations < 0):
        raise ValueError("exp_condition holds a negative duration")
    oversampling = int(oversampling)
    if oversampling < 1:
        raise ValueError("oversampling must be 1 or more")
    if isinstance(hrf_model, str):
        hrf_model = hrf_model.lower()
    earliest = times[0] + min_onset
    if np.any(onsets < earliest):
        warnings.warn(f"Some stimulus onsets are earlier than {earliest} in the experiment and are thus not "
                      "considered in the model.", UserWarning, stacklevel=2)
        kept = onsets >= earliest
        onsets, durations, amplitudes = onsets[kept], durations[kept], amplitudes[kept]
    tr = float(np.min(np.diff(times)))
    impulse_area = tr / oversampling
    fir_delays = [0] if fir_delays is None else [int(d) for d in fir_delays]

    if isinstance(hrf_model, HRF):
        regressors = _core.model_regressor(list(hrf_model._values), onsets, durations, amplitudes, times,
                                           impulse_area)
    elif hrf_model == "fir":
        # Delay d: the events in [t − d·TR, t − d·TR + TR), ÷ TR, as nilearn's FIR
        # kernels and their shift by one TR less a grid step come to.
        boxes = durations > 0
        columns = []
        for delay in fir_delays:
            starts = times - delay * tr
            stops = starts + tr
            overlap = _box_overlap(onsets, onsets + durations, starts, stops) / tr
            hit = (onsets[None, :] >= starts[:, None]) & (onsets[None, :] < stops[:, None])
            weights = np.where(boxes[None, :], overlap, hit / oversampling)
            columns.append(weights @ amplitudes)
        regressors = np.column_stack(columns) if columns else np.zeros((times.size, 0))
    elif hrf_model is None:
        inside = (onsets[None, :] <= times[:, None]) & (times[:, None] < (onsets + durations)[None, :])
        at = (durations[None, :] == 0) & (onsets[None, :] == times[:, None])
        regressors = ((inside | at) @ amplitudes)[:, None]
    elif callable(hrf_model):
        raise ValueError("a callable hrf_model is sampled on nilearn's grid; give an hrfplot.HRF for an exact "
                         "regressor of another shape")
    else:
        kernels = _model_kernels(hrf_model) if isinstance(hrf_model, str) else None
        if kernels is None:
            raise ValueError(f'"{hrf_model}" is not a known hrf model. Use either a custom model or one of '
                             f"{_KNOWN_MODELS}")
        regressors = _core.gamma_regressors(kernels, _KERNEL_LENGTH, onsets, durations, amplitudes, times,
                                            impulse_area, True)
    return np.asarray(regressors), _names(con_id, hrf_model, fir_delays)


def _orthogonalise(matrix):
    """Each column less its projection on the ones before it (nilearn's order)."""
    for i in range(1, matrix.shape[1]):
        before = matrix[:, :i]
        matrix[:, i] -= (matrix[:, i] @ before) @ np.linalg.pinv(before)
    return matrix


def _cosine_drift(high_pass, frame_times):
    n = frame_times.size
    dt = (frame_times[-1] - frame_times[0]) / (n - 1)
    if high_pass * dt >= 0.5:
        warnings.warn("High-pass filter will span all accessible frequencies and saturate the design matrix. "
                      f"You may want to reduce the high_pass value.The provided value is {high_pass} Hz",
                      stacklevel=3)
    order = min(n - 1, int(np.floor(2 * n * high_pass * dt)))
    drift = np.ones((n, order + 1))
    k = np.arange(1, order + 1)
    drift[:, :order] = np.sqrt(2.0 / n) * np.cos((np.pi / n) * (np.arange(n)[:, None] + 0.5) * k[None, :])
    return drift


def _polynomial_drift(order, frame_times):
    order = int(order)
    powers = (frame_times / float(frame_times.max()))[:, None] ** np.arange(order + 1)[None, :]
    powers = _orthogonalise(powers)
    return np.hstack((powers[:, 1:], powers[:, :1]))


def _drift(drift_model, frame_times, order, high_pass):
    if isinstance(drift_model, str):
        drift_model = drift_model.lower()
    if drift_model == "polynomial":
        drift = _polynomial_drift(order, frame_times)
    elif drift_model == "cosine":
        drift = _cosine_drift(high_pass, frame_times)
    elif drift_model is None:
        drift = np.ones((frame_times.size, 1))
    else:
        raise ValueError(f"Unknown drift model {drift_model!r}")
    return drift, [f"drift_{k}" for k in range(1, drift.shape[1])] + ["constant"]


def _full_rank(matrix, cmax=1e15):
    """The matrix, its singular values lifted when their ratio reaches cmax, as
    nilearn regularises a design singular at working precision."""
    singular = np.linalg.svd(matrix, compute_uv=False)
    if singular.min() > 0 and singular.max() / singular.min() < cmax:
        return matrix
    warnings.warn("Matrix is singular at working precision, regularizing...", stacklevel=3)
    u, s, vt = np.linalg.svd(matrix, full_matrices=False)
    s = s + (s.max() - cmax * s.min()) / (cmax - 1)
    return (u * s) @ vt


def _events_table(events):
    import pandas as pd

    if not isinstance(events, pd.DataFrame):
        import os

        if isinstance(events, (str, os.PathLike)):
            path = os.fspath(events)
            events = pd.read_csv(path, sep="\t" if path.endswith(".tsv") else ",")
        else:
            raise TypeError(f"Events should be a Pandas DataFrame. A {type(events)} was provided instead.")
    columns = {}
    for name in ("onset", "duration"):
        if name not in events.columns:
            raise ValueError(f"The provided events data has no {name} column.")
        if events[name].isna().any():
            raise ValueError(f"The following column must not contain nan values: {name}")
        try:
            columns[name] = events[name].to_numpy(dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError(f"Could not cast {name} to float in events data.") from None
    if "trial_type" in events.columns:
        trial_types = events["trial_type"].to_numpy()
    else:
        warnings.warn("'trial_type' column not found in the given events data.", stacklevel=3)
        trial_types = np.full(len(events), "dummy", dtype=object)
    unexpected = sorted(set(events.columns) - {"onset", "duration", "trial_type", "modulation"})
    if unexpected:
        warnings.warn(f"The following unexpected columns in events data will be ignored: {', '.join(unexpected)}",
                      stacklevel=3)
    if "modulation" in events.columns:
        try:
            modulation = events["modulation"].to_numpy(dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError("Could not cast modulation to float in events data.") from None
    else:
        modulation = np.ones(len(events))
    null = sorted({str(t) for t, d in zip(trial_types, columns["duration"]) if d == 0})
    if null:
        warnings.warn("The following conditions contain events with null duration:\n"
                      + "".join(f"- '{t}'\n" for t in null), stacklevel=3)
    identity = list(zip(trial_types.tolist(), columns["onset"].tolist(), columns["duration"].tolist()))
    if len(set(identity)) != len(identity):
        # Their regressors add up, as nilearn's summed modulations do.
        warnings.warn("Duplicated events were detected. Amplitudes of these events will be summed. You might "
                      "want to verify your inputs.", stacklevel=3)
    return trial_types, columns["onset"], columns["duration"], modulation


def make_first_level_design_matrix(frame_times, events=None, hrf_model="glover", drift_model="cosine",
                                   high_pass=0.01, drift_order=1, fir_delays=None, add_regs=None,
                                   add_reg_names=None, min_onset=-24, oversampling=50):
    """nilearn's make_first_level_design_matrix, exact: a pandas DataFrame indexed by
    frame_times with each condition's regressors (conditions sorted by name, then
    _derivative and _dispersion, or _delay_<d> for FIR), the added regressors, the
    drifts drift_1 … drift_k and the constant, ready for
    ``FirstLevelModel.fit(imgs, design_matrices=[dm])``.

    events: a DataFrame (or the path of a CSV or TSV file) with onset and duration,
    optionally trial_type (missing: one condition, "dummy") and modulation (the
    amplitude, 1 if missing). hrf_model: as :func:`compute_regressor` takes it.
    drift_model: "cosine" (high_pass in Hz, the DCT-II basis nilearn uses),
    "polynomial" (drift_order) or None. add_regs: an array (n_frames, k) or a
    DataFrame (its column names used), named add_reg_names or reg0, reg1, ….
    oversampling: only the area of an event of zero duration (TR / oversampling), as
    in nilearn. min_onset: earlier events are dropped with a warning.

    Raises ValueError for events without onset or duration, NaN in them, wrong types,
    added regressors of another length and names that repeat."""
    import pandas as pd

    times = _frame_times(frame_times)
    if fir_delays is None:
        fir_delays = [0]
    added = None
    if add_regs is not None:
        if isinstance(add_regs, pd.DataFrame):
            added = add_regs.to_numpy(dtype=np.float64)
            add_reg_names = [str(c) for c in add_regs.columns]
        else:
            added = np.atleast_2d(np.asarray(add_regs, dtype=np.float64))
        if added.shape[0] != times.size:
            raise ValueError(f"add_regs: {added.shape[0]} rows for {times.size} frame times; "
                             "it needs one row per frame")
    n_added = 0 if added is None else added.shape[1]
    if add_reg_names is None:
        add_reg_names = [f"reg{k}" for k in range(n_added)]
    elif len(add_reg_names) != n_added:
        raise ValueError(f"add_reg_names: {len(add_reg_names)} names for {n_added} added regressors; "
                         "it needs one name per column of add_regs")

    blocks, names = [], []
    if events is not None:
        trial_types, onsets, durations, modulation = _events_table(events)
        if isinstance(hrf_model, str):
            hrf_model = hrf_model.lower()
        for condition in np.unique(trial_types):
            mask = trial_types == condition
            regressors, regressor_names = compute_regressor(
                np.vstack((onsets[mask], durations[mask], modulation[mask])), hrf_model, times,
                con_id=str(condition), oversampling=oversampling, fir_delays=fir_delays, min_onset=min_onset)
            blocks.append(regressors)
            names += regressor_names
    if added is not None:
        blocks.append(added)
        names += list(add_reg_names)
    drift, drift_names = _drift(drift_model, times, drift_order, high_pass)
    blocks.append(drift)
    names += drift_names
    if len(set(names)) != len(names):
        raise ValueError("Design matrix columns do not have unique names")
    matrix = _full_rank(np.hstack(blocks))
    return pd.DataFrame(matrix, columns=names, index=times)
