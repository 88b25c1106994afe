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
make_first_level_design_matrix; it is imported on first use.
"""

from ._design import design_matrix, efficiency, read_events
from ._fit import FitError, FitResult, fit
from ._hrf import HRF, PARAMETERS

__all__ = ["HRF", "PARAMETERS", "FitError", "FitResult", "design_matrix", "efficiency", "fit", "read_events"]


def __getattr__(name):
    # The nilearn drop-ins import pandas' machinery; they load when first used.
    if name == "nilearn":
        import importlib

        return importlib.import_module(".nilearn", __name__)
    raise AttributeError(f"module 'hrfplot' has no attribute {name!r}")
