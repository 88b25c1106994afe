"""Events and design matrices, as --events and --export-design read and build them,
and a design's figures, as --efficiency prints them."""

import json
import os
import warnings

import numpy as np

from . import _core
from ._hrf import HRF

_EVENT_COLUMNS = ["onset", "duration", "trial_type", "modulation"]
# The condition of events without a trial type, as the BIDS reader names it.
_NO_TRIAL_TYPE = "events"


def _paths(path):
    if isinstance(path, (str, os.PathLike)):
        return [os.fspath(path)]
    paths = [os.fspath(item) for item in path]
    if not paths:
        raise ValueError("no events files")
    return paths


def _warn(notes):
    for note in notes:
        warnings.warn(note, stacklevel=3)


def read_events(path, format=None, afni_run=1):
    """The events of a file, as ``hrfplot --events=PATH`` reads it: a pandas DataFrame
    with columns onset, duration, trial_type, modulation (float64 but trial_type),
    grouped by condition in the order the conditions first appear.

    path: a BIDS events.tsv (one condition per trial_type), an FSL 3-column or an
    AFNI stim-times file (one condition, named after the file's stem), or a list of
    such files, read together as repeated --events options are. format: "bids",
    "fsl" or "afni" whatever the content; None lets the content decide, as the
    command line does. afni_run: the run (line) of an AFNI file, from 1.

    What the command line notes on reading (the format it guessed, BIDS rows left
    out for "n/a") comes as warnings. Raises OSError for a file that cannot be read
    and ValueError for one that holds no events it can read, with the command
    line's message (the path, the line and the problem)."""
    import pandas as pd

    tables, notes = _core.read_events(_paths(path), format, _whole(afni_run, "afni_run"))
    _warn(notes)
    frames = [pd.DataFrame({"onset": onsets, "duration": durations, "trial_type": name, "modulation": amplitudes})
              for name, onsets, durations, amplitudes in tables]
    events = pd.concat(frames, ignore_index=True)
    return events[_EVENT_COLUMNS]


def _whole(value, name):
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be a whole number, not {type(value).__name__}")
    return int(value)


def _numeric(events, column):
    values = events[column]
    if values.dtype == object or values.dtype.kind not in "biuf":
        try:
            values = values.astype(np.float64)
        except (TypeError, ValueError):
            raise ValueError(f"the events' {column} column holds something that is not a number") from None
    return np.ascontiguousarray(values.to_numpy(dtype=np.float64))


def _condition_tables(events):
    """The conditions of an events table: (name, onsets, durations, amplitudes, rows),
    in the order they first appear, as the BIDS reader groups them."""
    import pandas as pd

    if not isinstance(events, pd.DataFrame):
        raise TypeError(f"events must be a DataFrame or a path, not {type(events).__name__}")
    missing = [column for column in ("onset", "duration") if column not in events.columns]
    if missing:
        raise ValueError('the events need columns named "onset" and "duration"')
    if len(events) == 0:
        raise ValueError("no events")
    onsets = _numeric(events, "onset")
    durations = _numeric(events, "duration")
    amplitudes = _numeric(events, "modulation") if "modulation" in events.columns else np.ones(len(events))
    if "trial_type" in events.columns:
        names = ["" if (isinstance(t, float) and np.isnan(t)) or t is None else str(t)
                 for t in events["trial_type"].tolist()]
        names = [_NO_TRIAL_TYPE if name in ("", "n/a") else name for name in names]
    else:
        names = [_NO_TRIAL_TYPE] * len(events)
    index = events.index
    rows = np.asarray(index, dtype=np.int64) if index.dtype.kind in "iu" else np.arange(len(events), dtype=np.int64)
    order = {}
    for position, name in enumerate(names):
        order.setdefault(name, []).append(position)
    return [(name, onsets[p], durations[p], amplitudes[p], rows[p].tolist())
            for name, p in ((name, np.asarray(positions)) for name, positions in order.items())]


def design_matrix(events, tr, volumes=None, hrf=None, slice_time_ref=0.0, derivatives=False, orthogonalise=True,
                  hrf_scale="area", *, format=None, afni_run=1):
    """The exact design matrix of the events: bit for bit what
    ``hrfplot --events=… --tr=TR --export-design=design.csv`` writes for the same inputs.

    events: a DataFrame with onset and duration (seconds) and optionally trial_type
    and modulation (the amplitude, 1 if absent), or the path of an events file (or a
    list of paths), read as read_events reads it (format and afni_run as there).
    tr: the repetition time in seconds; the volumes are sampled at
    (n + slice_time_ref) · tr, n = 0 … volumes − 1 (tr taken as the decimal it is
    written as, so 0.7 gives n × 0.7). volumes: the run's length (None: enough for
    the last event's end and the kernel). hrf: the HRF (its shape and kernel length;
    the defaults when None; its tr is replaced by ``tr``). derivatives: each
    condition's time and dispersion derivatives as well; orthogonalise: each
    derivative made orthogonal to the condition's columns before it. hrf_scale:
    "area" (the HRF divided by its area: long blocks settle at the modulation, an
    impulse has unit area) or "none".

    Returns a DataFrame indexed by the volumes' times (index "time"), one float64
    column per regressor: <condition>, <condition>_derivative,
    <condition>_dispersion, conditions in the order they first appear. Its
    ``attrs["hrfplot"]`` keeps the condition names and the repetition time for
    :func:`efficiency`. Notes the command line prints (events outside the run) come as
    warnings; bad input raises ValueError (OSError for an unreadable file) with the
    command line's message. The computation runs without the GIL."""
    import pandas as pd

    hrf = HRF() if hrf is None else hrf
    if not isinstance(hrf, HRF):
        raise TypeError(f"hrf must be an hrfplot.HRF, not {type(hrf).__name__}")
    model = hrf.replace(tr=tr)
    values = list(model._values)
    if volumes is not None:
        volumes = _whole(volumes, "volumes")
    arguments = (volumes, float(slice_time_ref), bool(derivatives), bool(orthogonalise), str(hrf_scale))
    if isinstance(events, (str, os.PathLike, list, tuple)):
        result = _core.design_of_files(values, _paths(events), format, _whole(afni_run, "afni_run"), *arguments)
    else:
        result = _core.design_of_tables(values, _condition_tables(events), *arguments)
    times, names, matrix, conditions, notes = result
    _warn(notes)
    index = pd.Index(times, name="time")
    design = pd.DataFrame(matrix, index=index, columns=names, copy=False)
    design.attrs["hrfplot"] = {"conditions": list(conditions), "tr": _core.repetition_time(values)}
    return design


def efficiency(design, contrasts=None, drift="spm", high_pass=None, ar1=0.0, polort=None):
    """A design's figures before any data: what ``hrfplot --events=… --efficiency``
    prints, as a dict (each contrast's variance, efficiency, nsd and VIF, each
    regressor's VIF, the condition number, the design's correlations).

    design: a DataFrame from :func:`design_matrix`. contrasts: a text or a list of
    texts as --contrast takes them ("go-stop=go - stop", "mean=0.5*go + 0.5*stop",
    "any=go; stop"); None: one per condition. drift: the drifts modelled beside the
    design, "spm" (cosines to high_pass seconds, 128 by default), "nilearn" (cosines,
    100 s by default), "afni" (Legendre polynomials to polort) or "none". ar1: the
    noise's correlation between neighbouring volumes, from 0 to below 1.

    Raises ValueError with --efficiency's messages (a column of zeros, columns that
    depend on each other, an unknown column in a contrast…)."""
    import pandas as pd

    if not isinstance(design, pd.DataFrame):
        raise TypeError(f"design must be a DataFrame from hrfplot.design_matrix, not {type(design).__name__}")
    kept = design.attrs.get("hrfplot")
    if kept:
        conditions, tr = kept["conditions"], kept["tr"]
    else:
        # A design from elsewhere: its main columns are those that are no derivative,
        # and the TR is the volumes' spacing.
        conditions = [c for c in design.columns if not str(c).endswith(("_derivative", "_dispersion"))]
        times = np.asarray(design.index, dtype=np.float64)
        if len(times) < 2:
            raise ValueError("the design needs two volumes to tell its repetition time")
        tr = float(times[1] - times[0])
    if isinstance(contrasts, str):
        contrasts = [contrasts]
    matrix = np.asfortranarray(design.to_numpy(dtype=np.float64))
    if polort is not None:
        polort = _whole(polort, "polort")
    text = _core.efficiency(matrix, [str(c) for c in design.columns], [str(c) for c in conditions], float(tr),
                            list(contrasts or []), str(drift), None if high_pass is None else float(high_pass),
                            polort, float(ar1))
    return json.loads(text)
