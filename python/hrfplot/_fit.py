"""A fit of the HRF to a curve, as --fit does it."""

import json

import numpy as np

from . import _core
from ._hrf import HRF, PARAMETERS

# The six parameters a fit moves, in the command line's --fit-hold names.
_SHAPE = ("onset", "response_delay", "response_dispersion", "undershoot_delay", "undershoot_dispersion", "ratio")


class FitResult:
    """What a fit found.

    hrf: the fitted HRF (the six shape parameters in single precision as the model
    holds them, the kernel length the curve's last time, the repetition time the
    given HRF's). scale: the curve ≈ scale × hrf(t). errors: each shape parameter's
    standard error as a dict (NaN for one held or not determined). rmse: the RMS
    residual ÷ the curve's largest magnitude. degrees_of_freedom: the points less
    the fitted numbers. iterations, converged: the minimiser's. json: what --fit
    prints. error: why the fit is no match (empty when it is)."""

    __slots__ = ("hrf", "scale", "errors", "rmse", "degrees_of_freedom", "iterations", "converged", "undetermined",
                 "error", "json")

    def __init__(self, found, tr):
        self.hrf = HRF._of(found["parameters"]).replace(tr=tr)
        self.scale = found["scale"]
        self.errors = {name: found["errors"][PARAMETERS.index(name)] for name in _SHAPE}
        self.rmse = found["rmse"]
        self.degrees_of_freedom = found["degrees_of_freedom"]
        self.iterations = found["iterations"]
        self.converged = found["converged"]
        self.undetermined = found["undetermined"]
        self.error = found["error"]
        self.json = found["json"]

    def as_dict(self):
        """What --fit prints, as a dict."""
        return json.loads(self.json)

    def __repr__(self):
        return f"FitResult(hrf={self.hrf!r}, scale={self.scale!r}, rmse={self.rmse!r})"


class FitError(RuntimeError):
    """The fit found no HRF that matches the curve; ``result`` holds the closest it
    found, for inspection (its numbers do not describe the curve)."""

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result


def _curve(name, values):
    try:
        array = np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{name} holds something that is not a number") from None
    if array.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional")
    return array


def fit(time, values, hrf=None, hold=()):
    """Fits the HRF to the curve through (time[i], values[i]): what
    ``hrfplot --fit=FILE`` does, returning a :class:`FitResult`.

    The onset, the response and undershoot delays and dispersions and the ratio, and a
    scale of either sign, for which scale × the HRF matches the curve in least squares
    (Levenberg–Marquardt among curves shaped like an HRF, from many starts). hold:
    the shape parameters kept at ``hrf``'s values (names as in HRF, or the command
    line's --fit-hold keys). hrf: the held values and the repetition time (the
    defaults when None).

    Raises ValueError with --fit's message for a curve or holds refused before any
    fit (fewer than 7 points, times that do not increase, a value that is not a
    number), and :class:`FitError` (with the closest fit as ``result``) when no HRF
    matches the curve. The fit runs without the GIL."""
    hrf = HRF() if hrf is None else hrf
    if not isinstance(hrf, HRF):
        raise TypeError(f"hrf must be an hrfplot.HRF, not {type(hrf).__name__}")
    if isinstance(hold, str):
        hold = [name for name in hold.split(",")]
    keys = [str(name).strip().replace("_", "-") for name in hold]
    times = _curve("time", time)
    curve = _curve("values", values)
    found = _core.fit(times, curve, list(hrf._values), keys)
    result = FitResult(found, hrf.tr)
    if result.error:
        raise FitError(result.error, result)
    return result
