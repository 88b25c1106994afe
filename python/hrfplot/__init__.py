"""hrfplot: the double-gamma haemodynamic response function, exact regressors and
the HRF in every package's terms, from Python.

The same core as the hrfplot program: every result here is, bit for bit, what
the command line prints or writes for the same inputs.

    >>> import hrfplot
    >>> h = hrfplot.HRF(tr=0.8)
    >>> h.samples().head()          # what `hrfplot --tr=0.8 --export=-` writes
    >>> h.metrics()["peak_time"]    # what `hrfplot --tr=0.8 --metrics` prints
"""

from ._hrf import HRF, PARAMETERS

__all__ = ["HRF", "PARAMETERS"]
