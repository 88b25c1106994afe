"""hrfplot.fit against --fit: the same JSON, the same refusals."""

import json

import numpy as np
import pytest

import hrfplot


def curve_file(folder, times, values):
    path = folder / "curve.csv"
    path.write_text("time,value\n" + "".join(f"{t!r},{v!r}\n" for t, v in zip(times, values)))
    return str(path)


def sampled(h):
    s = h.samples()
    return s["time"].to_numpy(np.float64), s["hrf"].to_numpy(np.float64)


def noisy():
    t = np.arange(0, 30, 0.75)
    rng = np.random.default_rng(7)
    return t, 2.5 * hrfplot.HRF(response_delay=5.5, ratio=4)(t) + rng.normal(0, 0.002, t.size)


CASES = [
    (sampled(hrfplot.HRF(tr=0.5, response_delay=5)), {}),
    (noisy(), {}),
    (sampled(hrfplot.HRF(tr=0.5, onset=0.5, ratio=8)), {"hold": ("onset", "ratio"),
                                                       "hrf": {"onset": 0.5, "ratio": 8}}),
    ((np.arange(0, 20.0), -3 * hrfplot.HRF(undershoot_delay=14)(np.arange(0, 20.0))), {"hold": "undershoot-delay",
                                                                                        "hrf": {"undershoot_delay": 14}}),
]


@pytest.mark.parametrize("curve, case", CASES)
def test_fit_finds_what_fit_prints(curve, case, tmp_path, program):
    times, values = curve
    options = [f"--fit={curve_file(tmp_path, times, values)}"]
    hold = case.get("hold", ())
    if hold:
        names = hold if isinstance(hold, str) else ",".join(n.replace("_", "-") for n in hold)
        options.append(f"--fit-hold={names}")
    options += [f"--{k.replace('_', '-')}={v!r}" for k, v in case.get("hrf", {}).items()]
    printed = program(*options).stdout
    result = hrfplot.fit(times, values, hrf=hrfplot.HRF(**case.get("hrf", {})), hold=hold)
    assert result.json == printed.strip()
    fields = json.loads(printed)
    assert result.scale == fields["scale"] and result.rmse == fields["rmse"]
    assert result.degrees_of_freedom == fields["degrees_of_freedom"]
    for name, error in result.errors.items():
        expected = fields["errors"][name.replace("_", "-")]
        assert (expected is None and np.isnan(error)) or error == expected
    assert result.hrf.spm_p == fields["spm_p"]
    for name in hold if not isinstance(hold, str) else [hold.replace("-", "_")]:
        assert getattr(result.hrf, name) == getattr(hrfplot.HRF(**case["hrf"]), name)


def test_a_curve_that_is_no_hrf_raises_fit_error_with_the_closest_fit(tmp_path, program):
    times = np.arange(0, 30.0)
    values = np.where(times > 10, 1.0, 0.0)
    done = program(f"--fit={curve_file(tmp_path, times, values)}", check=False)
    assert done.returncode == 1
    with pytest.raises(hrfplot.FitError) as raised:
        hrfplot.fit(times, values)
    assert str(raised.value) in done.stderr
    assert raised.value.result.json == done.stdout.strip()


# compared: whether the command line's message comes from the fit itself (its file
# reader refuses the others first, naming the file's line).
@pytest.mark.parametrize("times, values, hold, compared", [
    (np.arange(5.0), np.ones(5), (), True),
    (np.arange(10.0), np.zeros(10), (), True),
    (np.arange(10.0), np.r_[np.ones(9), np.nan], (), False),
    (np.arange(10.0)[::-1], np.ones(10), (), False),
    (np.arange(10.0), np.ones(9), (), False),
    (np.arange(10.0), ["a"] * 10, (), False),
    (np.arange(10.0), np.ones(10), ("tr",), True),
    (np.arange(10.0), np.ones(10), ("onset", "onset"), True),
])
def test_bad_curves_and_holds_are_refused(times, values, hold, compared, tmp_path, program):
    with pytest.raises(ValueError) as raised:
        hrfplot.fit(times, values, hold=hold)
    message = str(raised.value)
    assert message
    if compared:
        options = [f"--fit={curve_file(tmp_path, times, values)}"]
        if hold:
            options.append(f"--fit-hold={','.join(hold)}")
        assert message in program(*options, check=False).stderr


def test_many_fits_neither_crash_nor_grow():
    import resource
    times, values = sampled(hrfplot.HRF(tr=1))
    for _ in range(5):
        hrfplot.fit(times, values)
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for _ in range(60):
        hrfplot.fit(times, values)
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 20_000  # kilobytes
