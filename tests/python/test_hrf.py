"""The HRF class against the command line, bit for bit, and its refusals."""

import io
import json
import math

import numpy as np
import pandas as pd
import pytest

import hrfplot

# Parameter sets the command line is run with, as options and as keywords.
CASES = [
    {},
    {"tr": 0.8, "onset": -1},
    {"tr": 0.7, "kernel_length": 30, "response_delay": 5.2, "response_dispersion": 0.8,
     "undershoot_delay": 14.7, "undershoot_dispersion": 1.3, "ratio": 4.5},
    {"tr": 1.5, "onset": 2.25, "ratio": float("inf")},
    {"tr": 0.05},
]


def options(case):
    return [f"--{name.replace('_', '-')}={value!r}" for name, value in case.items()]


@pytest.mark.parametrize("case", CASES)
def test_samples_metrics_and_spm_p_are_the_command_lines(case, program):
    h = hrfplot.HRF(**case)
    exported = pd.read_csv(io.StringIO(program(*options(case), "--export=-", "--format=csv").stdout),
                           dtype=np.float32)
    samples = h.samples()
    assert list(samples.columns) == ["time", "response", "undershoot", "hrf"]
    assert all(samples.dtypes == np.float32)
    np.testing.assert_array_equal(samples.to_numpy(), exported.to_numpy())
    assert h.metrics() == json.loads(program(*options(case), "--metrics").stdout)
    # The JSON writes what it cannot hold (an infinite ratio) as null.
    assert [None if math.isinf(p) else p for p in h.spm_p] == h.metrics()["spm_p"]


def test_parameters_are_read_as_typed_and_kept_in_single_precision():
    h = hrfplot.HRF(tr=0.8, onset=float("-inf"), ratio=float("nan"))
    assert h.tr == float(np.float32(0.8))
    assert h.onset == -math.inf and math.isnan(h.ratio)
    assert h.replace(tr=2).tr == 2.0 and h.replace(tr=2).kernel_length == 32.0
    assert hrfplot.HRF(tr=0.8) == hrfplot.HRF(tr=np.float32(0.8))
    assert hrfplot.PARAMETERS[0] == "tr" and len(hrfplot.PARAMETERS) == 8
    assert repr(hrfplot.HRF(tr=0.8, ratio=float("inf"))) == (
        "HRF(tr=0.8, kernel_length=32, onset=0, response_delay=6, response_dispersion=1, undershoot_delay=16, "
        "undershoot_dispersion=1, ratio=inf)")


@pytest.mark.parametrize("bad, error", [
    ({"tr": 1e300}, ValueError),
    ({"ratio": "6"}, TypeError),
    ({"onset": None}, TypeError),
    ({"tr": True}, TypeError),
])
def test_bad_parameters_raise(bad, error):
    with pytest.raises(error):
        hrfplot.HRF(**bad)


def test_the_continuous_curve_is_the_double_precision_formula():
    h = hrfplot.HRF(tr=0.8, onset=0.5, response_delay=5.5, response_dispersion=0.9)
    t = np.linspace(-1, 32, 341).reshape(11, 31)
    values = h(t)
    assert values.shape == t.shape and values.dtype == np.float64
    s = t - h.onset
    with np.errstate(all="ignore"):
        def gamma(shape, rate):
            return np.where(s > 0, np.exp(shape * np.log(rate) + (shape - 1) * np.log(np.where(s > 0, s, 1))
                                          - rate * s - math.lgamma(shape)), 0.0)
        reference = (gamma(h.response_delay / h.response_dispersion, h.response_dispersion)
                     - gamma(h.undershoot_delay / h.undershoot_dispersion, h.undershoot_dispersion) / h.ratio)
    np.testing.assert_allclose(values, reference, rtol=1e-12, atol=1e-15)
    assert isinstance(h(6.0), float) and h(6.0) == h(np.array([6.0]))[0]


def test_many_calls_neither_crash_nor_grow():
    import resource
    h = hrfplot.HRF(tr=0.1)
    for _ in range(50):
        h.samples(), h(np.arange(1000.0))
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for _ in range(500):
        h.samples(), h(np.arange(1000.0)), h.metrics()
    after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    assert after - before < 20_000  # kilobytes


def test_import_and_texts_load_neither_numpy_nor_pandas():
    # They take several times longer to import than the core: `import hrfplot` and
    # the conventions wait for neither; the tables and arrays load them on first use.
    import subprocess
    import sys
    code = ("import sys, hrfplot; h = hrfplot.HRF.preset('glover', tr=0.8); h.as_text('spm'); h.metrics(); "
            "print(sorted(m for m in ('numpy', 'pandas') if m in sys.modules)); hrfplot.design_matrix; "
            "print(sorted(m for m in ('numpy', 'pandas') if m in sys.modules))")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.split("\n")[:2] == ["[]", "['numpy']"]
