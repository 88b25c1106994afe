"""hrfplot.nilearn against nilearn's documented algorithm (written here in numpy,
since nilearn cannot be installed) run at high oversampling, against the exact
formula, and against nilearn's definitions of the names and drifts."""

import resource
import warnings

import numpy as np
import pandas as pd
import pytest
from scipy import special, stats

import hrfplot
from hrfplot import nilearn
from nilearn_reference import GLOVER, SPM, reference_regressors

# ---- the exact formula ------------------------------------------------------------

def exact_kernel_parts(model):
    """Each column's kernel as [(factor, [(shape, scale, onset, weight)])]."""
    def difference(delay, undershoot, disp, u_disp, ratio, onset=0.0):
        return [(delay / disp, disp, onset, 1.0), (undershoot / u_disp, u_disp, onset, -ratio)]
    family = SPM if model.startswith("spm") else GLOVER
    parts = [[(1.0, difference(*family))]]
    if "derivative" in model:
        parts.append([(10.0, difference(*family)), (-10.0, difference(*family, onset=0.1))])
    if "dispersion" in model:
        delay, undershoot, disp, _, ratio = family
        parts.append([(100.0, difference(delay, undershoot, disp, 1.0, ratio)),
                      (-100.0, difference(delay, undershoot, disp + 0.01, 1.0, ratio))])
    return parts


def exact_regressors(condition, model, frame_times, impulse_area):
    """Σ amplitude × ∫ kernel over the event (impulses: impulse_area × kernel), with
    the incomplete gamma function, each part divided by its area over [0, 32]."""
    onsets, durations, amplitudes = condition
    lag = frame_times[:, None] - onsets[None, :]
    columns = []
    for parts in exact_kernel_parts(model):
        column = np.zeros(frame_times.size)
        for factor, terms in parts:
            def mass(x, terms=terms):
                return sum(w * special.gammainc(a, np.clip(x - o, 0, 32 - o) / s) for a, s, o, w in terms)
            area = mass(np.float64(32.0))

            def density(x, terms=terms):
                return sum(w * stats.gamma.pdf(x - o, a, scale=s) * ((x >= o) & (x <= 32)) for a, s, o, w in terms)
            boxes = (mass(lag) - mass(lag - durations[None, :])) * (durations[None, :] > 0)
            impulses = density(lag) * impulse_area * (durations[None, :] == 0)
            column += factor / area * ((boxes + impulses) @ amplitudes)
        columns.append(column)
    matrix = np.column_stack(columns)
    for i in range(1, matrix.shape[1]):
        matrix[:, i] -= (matrix[:, i] @ matrix[:, :i]) @ np.linalg.pinv(matrix[:, :i])
    return matrix


def condition(seed=3, count=12, span=200.0):
    rng = np.random.default_rng(seed)
    onsets = np.sort(rng.uniform(-5, span, count))
    durations = np.where(rng.random(count) < 0.4, 0.0, rng.uniform(0.1, 8, count))
    return np.vstack((onsets, durations, rng.uniform(0.5, 2, count)))


MODELS = ["spm", "glover", "spm + derivative", "glover + derivative", "spm + derivative + dispersion",
          "glover + derivative + dispersion"]


@pytest.mark.parametrize("model", MODELS)
@pytest.mark.parametrize("tr", [2.0, 0.8])
def test_regressors_are_the_exact_formula(model, tr):
    frame_times = np.arange(260 / tr) * tr
    events = condition()
    regressors, names = nilearn.compute_regressor(events, model, frame_times, con_id="go")
    assert names == ["go", "go_derivative", "go_dispersion"][:regressors.shape[1]]
    expected = exact_regressors(events, model, frame_times, tr / 50)
    scale = np.abs(expected).max(axis=0)
    assert np.abs(regressors - expected).max(axis=0) / scale == pytest.approx(0, abs=1e-11)


@pytest.mark.parametrize("model", MODELS + ["fir", None])
def test_nilearns_algorithm_converges_to_them(model):
    # Each oversampling fourfold cuts nilearn's distance from the exact regressors
    # about fourfold, to a few parts in ten thousand of the peak at 3200.
    tr = 2.0
    frame_times = np.arange(100) * tr
    events = condition(seed=5, span=180.0)
    errors = []
    for oversampling in (200, 800, 3200):
        exact, _ = nilearn.compute_regressor(events, model, frame_times, oversampling=oversampling,
                                             fir_delays=[0, 1, 3])
        grid = reference_regressors(events, model, frame_times, oversampling, fir_delays=[0, 1, 3])
        if model is None:
            # The boxcar itself: its steps fall between frames differently on every
            # grid; away from them the two agree exactly.
            steps = np.any(np.abs(frame_times[:, None] - np.r_[events[0], events[0] + events[1]][None, :])
                           < 2 * tr / oversampling, axis=1)
            np.testing.assert_allclose(exact[~steps], grid[~steps], rtol=0, atol=1e-12)
            return
        errors.append(np.abs(exact - grid).max() / np.abs(exact).max())
    assert errors[2] < 1e-3 and errors[2] < errors[0] / 4


def test_the_default_grid_is_off_by_what_nilearn_is():
    # nilearn's own error at its default oversampling, from the reference: 0.1-s
    # events at TR 2 are off by tens of percent of the peak, impulses by a few.
    frame_times = np.arange(150) * 2.0
    onsets = np.arange(7.3, 280, 23.1)
    for duration, low, high in ((0.1, 0.1, 0.4), (0.0, 0.01, 0.05)):
        events = np.vstack((onsets, np.full(onsets.size, duration), np.ones(onsets.size)))
        exact, _ = nilearn.compute_regressor(events, "glover", frame_times)
        grid = reference_regressors(events, "glover", frame_times, 50)
        assert low < np.abs(exact - grid).max() / exact.max() < high


def test_an_hrf_object_gives_the_design_matrix_regressor():
    events = pd.DataFrame({"onset": [3.0, 40.5, 88.25], "duration": [2.0, 0.5, 10.0], "trial_type": "go"})
    h = hrfplot.HRF(response_delay=5.5, ratio=4)
    design = hrfplot.design_matrix(events, 0.8, volumes=200, hrf=h)
    regressors, names = nilearn.compute_regressor(events[["onset", "duration"]].assign(m=1.0).to_numpy().T, h,
                                                  design.index.to_numpy())
    assert names == ["cond"]
    np.testing.assert_array_equal(regressors[:, 0], design["go"].to_numpy())


def test_fir_and_none_follow_nilearns_windows():
    frame_times = np.arange(20) * 2.0
    events = np.array([[4.0, 11.0], [3.0, 0.0], [1.0, 2.0]])
    fir, names = nilearn.compute_regressor(events, "fir", frame_times, con_id="c", fir_delays=[0, 2])
    assert names == ["c_delay_0", "c_delay_2"]
    # Delay d at frame t: the events in [t − 2d, t − 2d + 2) ÷ 2; the impulse at 11 s
    # has nilearn's area 2/50.
    assert fir[2, 0] == 1 and fir[3, 0] == 0.5 and fir[4, 0] == 0
    assert fir[5, 0] == pytest.approx(2 / 50 * 2 / 2) and fir[7, 1] == pytest.approx(2 / 50 * 2 / 2)
    boxcar, _ = nilearn.compute_regressor(events, None, frame_times)
    np.testing.assert_array_equal(boxcar[:, 0], np.where((frame_times >= 4) & (frame_times < 7), 1.0, 0.0))


def nilearn_cosines(high_pass, frame_times):
    """nilearn's cosine drifts as its documentation defines them (DCT-II), by loop."""
    n = len(frame_times)
    dt = (frame_times[-1] - frame_times[0]) / (n - 1)
    order = min(n - 1, int(np.floor(2 * n * high_pass * dt)))
    drift = np.zeros((n, order + 1))
    for k in range(1, order + 1):
        for i in range(n):
            drift[i, k - 1] = np.sqrt(2.0 / n) * np.cos(np.pi / n * (i + 0.5) * k)
    drift[:, -1] = 1
    return drift


def nilearn_polynomials(order, frame_times):
    """(t / t_max)^k, each made orthogonal to the ones before, the constant last."""
    basis = np.column_stack([(frame_times / frame_times.max()) ** k for k in range(order + 1)])
    q, r = np.linalg.qr(basis)
    ortho = q * np.diag(r)  # Gram–Schmidt keeps each column's component along itself
    return np.column_stack((ortho[:, 1:], ortho[:, :1]))


@pytest.mark.parametrize("frame_times", [np.arange(300) * 0.8, np.arange(120) * 2.0 + 1.0])
def test_drifts_and_names_are_nilearns(frame_times):
    events = pd.DataFrame({"onset": [30.0, 10.0, 60.0, 90.0], "duration": [2.0, 2.0, 0.0, 1.0],
                           "trial_type": ["stop", "go", "go", "stop"], "modulation": [1.0, 2.0, 1.0, 0.5]})
    reg = np.random.default_rng(1).normal(size=(frame_times.size, 2))
    with pytest.warns(UserWarning, match="null duration"):
        cosine = nilearn.make_first_level_design_matrix(frame_times, events, hrf_model="spm + derivative",
                                                        add_regs=reg, high_pass=0.008)
    drifts = nilearn_cosines(0.008, frame_times)
    assert list(cosine.columns) == (["go", "go_derivative", "stop", "stop_derivative", "reg0", "reg1"]
                                    + [f"drift_{k}" for k in range(1, drifts.shape[1])] + ["constant"])
    np.testing.assert_array_equal(cosine.index.to_numpy(), frame_times)
    np.testing.assert_allclose(cosine.iloc[:, 6:].to_numpy(), drifts, rtol=0, atol=1e-12)
    np.testing.assert_array_equal(cosine[["reg0", "reg1"]].to_numpy(), reg)
    # Each condition's events with their modulation as amplitudes.
    go, _ = nilearn.compute_regressor([[10.0, 60.0], [2.0, 0.0], [2.0, 1.0]], "spm + derivative", frame_times)
    np.testing.assert_array_equal(cosine[["go", "go_derivative"]].to_numpy(), go)
    with pytest.warns(UserWarning):
        polynomial = nilearn.make_first_level_design_matrix(
            frame_times, events, drift_model="polynomial", drift_order=3,
            add_regs=pd.DataFrame(reg, columns=["motion", "csf"]))
    assert list(polynomial.columns) == ["go", "stop", "motion", "csf", "drift_1", "drift_2", "drift_3", "constant"]
    np.testing.assert_allclose(polynomial.iloc[:, 4:].to_numpy(), nilearn_polynomials(3, frame_times),
                               rtol=0, atol=1e-12)
    alone = nilearn.make_first_level_design_matrix(frame_times, drift_model=None)
    assert list(alone.columns) == ["constant"]


def test_events_before_min_onset_are_dropped_with_a_warning():
    frame_times = np.arange(100) * 2.0
    kept = np.array([[5.0, 50.0], [1.0, 0.0], [1.0, 1.0]])
    early = np.hstack((kept, [[-30.0], [2.0], [1.0]]))
    with pytest.warns(UserWarning, match="earlier than -24.0"):
        regressors, _ = nilearn.compute_regressor(early, "spm", frame_times)
    np.testing.assert_array_equal(regressors, nilearn.compute_regressor(kept, "spm", frame_times)[0])
    # An event within the window before the run is kept: its tail reaches the run.
    within = nilearn.compute_regressor(np.hstack((kept, [[-20.0], [2.0], [1.0]])), "spm", frame_times)[0]
    assert not np.array_equal(within, regressors)


def test_missing_trial_type_is_one_condition_named_dummy():
    with pytest.warns(UserWarning, match="'trial_type' column not found"):
        design = nilearn.make_first_level_design_matrix(np.arange(50) * 2.0,
                                                        pd.DataFrame({"onset": [4.0], "duration": [3.0]}))
    assert design.columns[0] == "dummy"


@pytest.mark.parametrize("call, error, message", [
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), pd.DataFrame({"onset": [1.0]})),
     ValueError, "has no duration column"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), pd.DataFrame({"onset": [np.nan],
                                                                                    "duration": [1.0]})),
     ValueError, "must not contain nan values: onset"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), pd.DataFrame({"onset": ["x"],
                                                                                    "duration": [1.0]})),
     ValueError, "Could not cast onset to float"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), [[1, 2]]), TypeError, "Pandas DataFrame"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), add_regs=np.ones((49, 1))),
     ValueError, "add_regs: 49 rows for 50 frame times"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), add_regs=np.ones((50, 1)),
                                                    add_reg_names=["a", "b"]), ValueError, "2 names for 1 added regressors"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), add_regs=np.ones((50, 1)),
                                                    add_reg_names=["constant"]), ValueError, "unique names"),
    (lambda: nilearn.make_first_level_design_matrix(np.arange(50.0), drift_model="spline"), ValueError,
     "Unknown drift model 'spline'"),
    (lambda: nilearn.compute_regressor([[1.0], [0.0], [1.0]], "canonical", np.arange(50.0)), ValueError,
     "is not a known hrf model"),
    (lambda: nilearn.compute_regressor([[1.0], [0.0], [1.0]], lambda tr, os: np.ones(3), np.arange(50.0)),
     ValueError, "give an hrfplot.HRF"),
    (lambda: nilearn.compute_regressor([[1.0], [-1.0], [1.0]], "spm", np.arange(50.0)), ValueError, "negative"),
    (lambda: nilearn.compute_regressor([[1.0], [0.0]], "spm", np.arange(50.0)), ValueError, "shape"),
    (lambda: nilearn.compute_regressor([[1.0], [0.0], [1.0]], "spm", np.arange(50.0)[::-1]), ValueError,
     "increase"),
])
def test_bad_input_is_refused(call, error, message):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with pytest.raises(error, match=message):
            call()


def test_a_singular_design_is_regularised_with_nilearns_warning():
    frame_times = np.arange(60) * 2.0
    with pytest.warns(UserWarning, match="singular at working precision"):
        design = nilearn.make_first_level_design_matrix(frame_times, drift_model=None, add_regs=np.ones((60, 1)))
    singular = np.linalg.svd(design.to_numpy(), compute_uv=False)
    assert singular.min() > 0 and singular.max() / singular.min() < 1e16
    np.testing.assert_allclose(design.to_numpy(), 1.0, rtol=1e-13)


def test_many_calls_neither_crash_nor_grow():
    frame_times = np.arange(750) * 0.8
    rng = np.random.default_rng(2)
    events = pd.DataFrame({"onset": np.sort(rng.uniform(0, 590, 200)), "duration": rng.choice([0.0, 1.0, 3.0], 200),
                           "trial_type": rng.choice(["a", "b", "c"], 200)})
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for _ in range(10):
            nilearn.make_first_level_design_matrix(frame_times, events, hrf_model="glover + derivative")
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        for _ in range(200):
            nilearn.make_first_level_design_matrix(frame_times, events, hrf_model="glover + derivative")
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 20_000  # kilobytes
