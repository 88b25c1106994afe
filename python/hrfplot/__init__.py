"""hrfplot: the double-gamma haemodynamic response function, exact regressors and
the HRF in every package's terms, from Python.

The same core as the hrfplot program: every result here is, bit for bit, what
the command line prints or writes for the same inputs.

    >>> import hrfplot
    >>> h = hrfplot.HRF(tr=0.8)
    >>> h.samples().head()          # what `hrfplot --tr=0.8 --export=-` writes
    >>> h.metrics()["peak_time"]    # what `hrfplot --tr=0.8 --metrics` prints
    >>> hrfplot.design_matrix("events.tsv", tr=0.8)   # what --export-design writes

``hrfplot.nilearn`` holds exact drop-ins for nilearn's compute_regressor and
make_first_level_design_matrix. numpy, pandas and the modules that need them
are imported on first use, so that ``import hrfplot`` stays quick.
"""

import importlib

from ._hrf import HRF, PARAMETERS

__all__ = ["HRF", "PARAMETERS", "FitError", "FitResult", "design_matrix", "efficiency", "fit", "nilearn",
           "read_events"]

# What loads on first use: numpy and pandas take several times longer to import
# than the core, and a script that only wants an HRF's text need not wait for them.
_LAZY = {"design_matrix": "._design", "efficiency": "._design", "read_events": "._design", "fit": "._fit",
         "FitError": "._fit", "FitResult": "._fit", "nilearn": ".nilearn"}


def __getattr__(name):
    if name not in _LAZY:
        raise AttributeError(f"module 'hrfplot' has no attribute {name!r}")
    module = importlib.import_module(_LAZY[name], __name__)
    value = module if name == "nilearn" else getattr(module, name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(__all__))
