"""The HRF: eight parameters, its samples, metrics and continuous curve."""

import json
import numbers
import warnings

from . import _core

# The parameter table, in the model's order: Python names are the command
# line's keys with '_' for '-'.
_TABLE = _core.parameter_table()
PARAMETERS = tuple(row["key"].replace("-", "_") for row in _TABLE)
_DEFAULTS = {row["key"].replace("-", "_"): row["default"] for row in _TABLE}


def _choices(keys):
    """'a, b or c', as the command line lists what an option takes."""
    return ", ".join(keys[:-1]) + " or " + keys[-1]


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
            # numpy's scalar types register as numbers.Real, so numpy need not be imported.
            if isinstance(value, bool) or not isinstance(value, numbers.Real):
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
        import numpy as np

        return np.array_equal(np.float32(self._values), np.float32(other._values), equal_nan=True)

    def __hash__(self):
        import numpy as np

        return hash(np.float32(self._values).tobytes())

    @classmethod
    def _of(cls, values):
        h = cls.__new__(cls)
        h._values = tuple(values)
        return h

    @classmethod
    def from_text(cls, text, base=None):
        """The HRF another package's text describes: what ``hrfplot --from=TEXT`` reads.

        An SPM p vector or spm_hrf line, AFNI's TWOGAM or EXPR, NeuroElf's hrf call,
        nilearn's keyword arguments, fmrihrf's hrf_gamma pair or an hrfplot command
        line (which also carries FSL's). The parameters the text does not give come
        from ``base`` (the defaults when None); the repetition time always does, and a
        different one in the text is named in a warning, as the command line notes it.
        Raises ValueError with --from's message when the text is none of these."""
        if not isinstance(text, str):
            raise TypeError(f"text must be a str, not {type(text).__name__}")
        base = HRF() if base is None else base
        values, notice = _core.from_text(text, list(base._values))
        if notice:
            warnings.warn(notice, stacklevel=2)
        return cls._of(values)

    @classmethod
    def preset(cls, name, tr=2.0):
        """A published HRF as these parameters: what ``hrfplot --preset=NAME --tr=TR``
        draws. Names: spm, glover, fsl, afni-spmg1, nilearn-spm, nilearn-glover. The
        repetition time is the user's (and sets the nilearn presets' one-step onset)."""
        keys = _core.preset_keys()
        if name not in keys:
            raise ValueError(f"unknown preset '{name}'; use {_choices(keys)}")
        return cls._of(_core.preset(name, list(HRF(tr=tr)._values)))

    def as_text(self, package, note=False):
        """The HRF in another package's own terms: what ``hrfplot --as=PACKAGE`` prints
        (spm, nilearn, afni, fsl, neuroelf, fmrihrf), each number in the fewest digits
        that read back to these very parameters. With ``note=True``, a pair (text,
        note): what the text does not carry or where the package's curve differs.
        Raises ValueError when no package's text can draw the HRF."""
        keys = _core.package_keys()
        if package not in keys:
            raise ValueError(f"unknown package '{package}'; use {_choices(keys)}")
        text, remark = _core.as_text(package, list(self._values))
        if not text.endswith("\n"):
            text += "\n"
        return (text, remark) if note else text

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
        import numpy as np

        times = np.asarray(t, dtype=np.float64)
        values = _core.evaluate(list(self._values), times)
        return float(values) if times.ndim == 0 else values

    @property
    def spm_p(self):
        """SPM's parameter vector p = [p1 ... p7] for spm_hrf (double precision)."""
        return list(_core.spm_p(list(self._values)))
