"""The HRF: eight parameters, its samples, metrics and continuous curve."""

import json
import warnings

import numpy as np

from . import _core

# The parameter table, in the model's order: Python names are the command
# line's keys with '_' for '-'.
_TABLE = _core.parameter_table()
PARAMETERS = tuple(row["key"].replace("-", "_") for row in _TABLE)
_DEFAULTS = {row["key"].replace("-", "_"): row["default"] for row in _TABLE}


class HRF:
    """A double-gamma HRF with hrfplot's eight parameters.

    HRF(tr=2, kernel_length=32, onset=0, response_delay=6, response_dispersion=1,
        undershoot_delay=16, undershoot_dispersion=1, ratio=6)

    Times are in seconds. Each value is held in single precision, read as the
    command line reads the same number (``HRF(tr=0.8)`` is ``--tr=0.8``), so the
    samples and metrics are bit for bit the program's. ``inf`` and ``nan`` are
    accepted as the program accepts them; a number beyond single precision's
    range raises ValueError.
    """

    __slots__ = ("_values",)

    def __init__(self, tr=2.0, kernel_length=32.0, onset=0.0, response_delay=6.0, response_dispersion=1.0,
                 undershoot_delay=16.0, undershoot_dispersion=1.0, ratio=6.0):
        given = dict(tr=tr, kernel_length=kernel_length, onset=onset, response_delay=response_delay,
                     response_dispersion=response_dispersion, undershoot_delay=undershoot_delay,
                     undershoot_dispersion=undershoot_dispersion, ratio=ratio)
        values = []
        for name in PARAMETERS:
            value = given[name]
            if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
                raise TypeError(f"{name} must be a number, not {type(value).__name__}")
            values.append(float(value))
        self._values = tuple(_core.read_parameters(values))

    # Each parameter as a read-only attribute (h.tr, h.response_delay, ...).
    def __getattr__(self, name):
        try:
            return self._values[PARAMETERS.index(name)]
        except ValueError:
            raise AttributeError(f"HRF has no attribute {name!r}") from None

    def __repr__(self):
        items = ", ".join(f"{name}={_core.number_text(value)}" for name, value in zip(PARAMETERS, self._values))
        return f"HRF({items})"

    def __eq__(self, other):
        if not isinstance(other, HRF):
            return NotImplemented
        return np.array_equal(np.float32(self._values), np.float32(other._values), equal_nan=True)

    def __hash__(self):
        return hash(np.float32(self._values).tobytes())

    def parameters(self):
        """The eight parameters as a dict, in the model's order."""
        return dict(zip(PARAMETERS, self._values))

    def replace(self, **changes):
        """A copy with some parameters changed: h.replace(tr=0.8)."""
        return HRF(**{**self.parameters(), **changes})

    def samples(self):
        """The samples, one per TR from the onset over the kernel, as a pandas DataFrame
        with float32 columns time, response, undershoot, hrf: bit for bit what
        ``hrfplot --export`` writes. A kernel of more than 2**20 samples is cut there
        with a warning, as the program cuts it."""
        import pandas as pd

        array, count = _core.samples(list(self._values))
        if count > len(array):
            warnings.warn(f"the first {len(array)} of {count} samples", stacklevel=2)
        return pd.DataFrame(array, columns=["time", "response", "undershoot", "hrf"], copy=False)

    def metrics(self):
        """The shape of the continuous curve as a dict: what ``hrfplot --metrics`` prints
        (peak, FWHM, undershoot, zero crossing, area, the sampled peak and SPM's p)."""
        return json.loads(_core.metrics_json(list(self._values)))

    def __call__(self, t):
        """The continuous HRF in double precision at time(s) t (seconds, absolute as the
        samples' times): a float for a number, an array of t's shape for an array."""
        times = np.asarray(t, dtype=np.float64)
        values = _core.evaluate(list(self._values), times)
        return float(values) if times.ndim == 0 else values

    @property
    def spm_p(self):
        """SPM's parameter vector p = [p1 ... p7] for spm_hrf (double precision)."""
        return list(_core.spm_p(list(self._values)))
