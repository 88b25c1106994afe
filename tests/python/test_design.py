"""read_events, design_matrix and efficiency against --events, --export-design and
--efficiency, bit for bit, and their refusals."""

import io
import json
import resource
import warnings

import numpy as np
import pandas as pd
import pytest

import hrfplot

BIDS = ("onset\tduration\ttrial_type\tmodulation\n"
        "1.5\t0\tgo\t1\n10\t3.2\tstop\t2\n20.25\t0.1\tgo\t0.5\n33.3\t0\tstop\t1\n47\t12\tgo\t-1\n"
        "52\tn/a\tgo\t1\n")
FSL = "2 1 1\n14.5 0 2\n30 4.25 0.5\n"
AFNI = "1.5 7*2:0.5\n3 9.25*0.5:2 40\n"


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("events")
    paths = {"bids": folder / "run_events.tsv", "fsl": folder / "faces.txt", "afni": folder / "cue.1D",
             "broken": folder / "broken.tsv"}
    paths["bids"].write_text(BIDS)
    paths["fsl"].write_text(FSL)
    paths["afni"].write_text(AFNI)
    paths["broken"].write_text("onset\tduration\n1\tsoon\n")
    return {key: str(path) for key, path in paths.items()}


def design_options(case):
    options = [f"--tr={case['tr']!r}"]
    for key, option in (("volumes", "--volumes"), ("slice_time_ref", "--slice-time-ref"),
                        ("hrf_scale", "--hrf-scale"), ("afni_run", "--afni-run")):
        if key in case:
            options.append(f"{option}={case[key]}")
    if case.get("derivatives"):
        options.append("--derivatives")
    if "orthogonalise" in case:
        options.append(f"--orthogonalise={'yes' if case['orthogonalise'] else 'no'}")
    if "hrf" in case:
        options += [f"--{k.replace('_', '-')}={v!r}" for k, v in case["hrf"].items()]
    return options


def keywords(case):
    keys = ("volumes", "slice_time_ref", "derivatives", "orthogonalise", "hrf_scale", "afni_run")
    given = {key: case[key] for key in keys if key in case}
    if "hrf" in case:
        given["hrf"] = hrfplot.HRF(**case["hrf"])
    return given


DESIGNS = [
    {"files": ["bids"], "tr": 0.8},
    {"files": ["bids"], "tr": 2, "derivatives": True},
    {"files": ["bids"], "tr": 0.7, "derivatives": True, "orthogonalise": False, "volumes": 120,
     "slice_time_ref": 0.5, "hrf": {"response_delay": 5.5, "undershoot_dispersion": 1.2, "kernel_length": 28}},
    {"files": ["bids"], "tr": 1.25, "hrf_scale": "none", "volumes": 30},
    {"files": ["fsl", "afni"], "tr": 1.5, "derivatives": True},
    {"files": ["afni"], "tr": 0.9, "afni_run": 2},
]


def exported_design(program, paths, case):
    text = program(*[f"--events={p}" for p in paths], *design_options(case), "--export-design=-",
                   "--format=csv").stdout
    return pd.read_csv(io.StringIO(text), float_precision="round_trip")


@pytest.mark.parametrize("case", DESIGNS)
def test_design_matrix_is_what_export_design_writes(case, files, program):
    paths = [files[key] for key in case["files"]]
    expected = exported_design(program, paths, case)
    with pytest.warns(UserWarning):  # how each file was read, as the command line notes it
        design = hrfplot.design_matrix(paths, case["tr"], **keywords(case))
    assert design.index.name == "time" and list(design.columns) == list(expected.columns[1:])
    np.testing.assert_array_equal(design.index.to_numpy(), expected["time"].to_numpy())
    np.testing.assert_array_equal(design.to_numpy(), expected.iloc[:, 1:].to_numpy())
    assert design.dtypes.eq(np.float64).all()
    # The same events as a table give the same matrix.
    if "afni_run" not in case:
        with pytest.warns(UserWarning):
            events = hrfplot.read_events(paths)
        kept = events.copy()
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # an event outside a run given as short
            table = hrfplot.design_matrix(events, case["tr"], **keywords(case))
        np.testing.assert_array_equal(table.to_numpy(), design.to_numpy())
        pd.testing.assert_frame_equal(events, kept)


def test_read_events_gives_the_events_as_read(files):
    with pytest.warns(UserWarning, match="left out"):
        events = hrfplot.read_events(files["bids"])
    assert list(events.columns) == ["onset", "duration", "trial_type", "modulation"]
    assert events["trial_type"].tolist() == ["go", "go", "go", "stop", "stop"]
    np.testing.assert_array_equal(events["onset"], [1.5, 20.25, 47, 10, 33.3])
    np.testing.assert_array_equal(events["modulation"], [1, 0.5, -1, 2, 1])
    afni = hrfplot.read_events(files["afni"], format="afni", afni_run=2)
    assert afni["trial_type"].unique().tolist() == ["cue"]
    np.testing.assert_array_equal(afni[["onset", "duration", "modulation"]].to_numpy(),
                                  [[3, 0, 1], [9.25, 2, 0.5], [40, 0, 1]])


EFFICIENCY = [
    {},
    {"contrasts": ["go-stop=go - stop", "any=go; stop"], "drift": "nilearn", "ar1": 0.3},
    {"drift": "afni", "polort": 2},
    {"drift": "spm", "high_pass": 60, "contrasts": "mean=0.5*go + 0.5*stop"},
    {"drift": "none"},
]


@pytest.mark.parametrize("case", EFFICIENCY)
def test_efficiency_is_what_efficiency_prints(case, files, program):
    options = ["--tr=0.8", "--derivatives", "--efficiency"]
    contrasts = case.get("contrasts", [])
    for text in [contrasts] if isinstance(contrasts, str) else contrasts:
        options.append(f"--contrast={text}")
    for key, option in (("drift", "--drift"), ("high_pass", "--high-pass"), ("polort", "--polort"), ("ar1", "--ar1")):
        if key in case:
            options.append(f"{option}={case[key]}")
    expected = json.loads(program(f"--events={files['bids']}", *options).stdout)
    with pytest.warns(UserWarning):
        design = hrfplot.design_matrix(files["bids"], 0.8, derivatives=True)
    assert hrfplot.efficiency(design, **case) == expected


@pytest.mark.parametrize("call, arguments, error", [
    (lambda f: hrfplot.design_matrix(f["bids"] + ".missing", 2), ["--events={bids}.missing"], OSError),
    (lambda f: hrfplot.read_events(f["bids"] + ".missing"), ["--events={bids}.missing"], OSError),
    (lambda f: hrfplot.read_events(f["broken"]), ["--events={broken}"], ValueError),
    (lambda f: hrfplot.read_events(f["fsl"], format="bids"), ["--events={fsl}", "--events-format=bids"], ValueError),
    (lambda f: hrfplot.read_events(f["fsl"], format="csv"), ["--events={fsl}", "--events-format=csv"], ValueError),
    (lambda f: hrfplot.read_events(f["afni"], afni_run=0), ["--events={afni}", "--afni-run=0"], ValueError),
    (lambda f: hrfplot.design_matrix(f["bids"], 0), ["--events={bids}", "--tr=0"], ValueError),
    (lambda f: hrfplot.design_matrix(f["bids"], 2, volumes=0), ["--events={bids}", "--volumes=0"], ValueError),
    (lambda f: hrfplot.design_matrix(f["bids"], 2, slice_time_ref=1), ["--events={bids}", "--slice-time-ref=1"],
     ValueError),
    (lambda f: hrfplot.design_matrix(f["bids"], 2, hrf_scale="peak"), ["--events={bids}", "--hrf-scale=peak"],
     ValueError),
    (lambda f: hrfplot.design_matrix(f["bids"], 2, hrf=hrfplot.HRF(response_delay=-1)),
     ["--events={bids}", "--response-delay=-1"], ValueError),
    (lambda f: hrfplot.efficiency(hrfplot.design_matrix(f["bids"], 2), "go - nogo"),
     ["--events={bids}", "--efficiency", "--contrast=go - nogo"], ValueError),
    (lambda f: hrfplot.efficiency(hrfplot.design_matrix(f["bids"], 2), drift="afni", high_pass=100),
     ["--events={bids}", "--efficiency", "--drift=afni", "--high-pass=100"], ValueError),
    (lambda f: hrfplot.efficiency(hrfplot.design_matrix(f["bids"], 2), ar1=1),
     ["--events={bids}", "--efficiency", "--ar1=1"], ValueError),
])
def test_refusals_carry_the_command_lines_message(call, arguments, error, files, program):
    with pytest.raises(error) as raised, pytest.warns(UserWarning) if "bids" in str(arguments) else _nothing():
        call(files)
    arguments = [a.format(**files) for a in arguments]
    if not any(a.startswith("--efficiency") for a in arguments):
        arguments.append("--export-design=x.csv")
    stderr = program(*arguments, check=False).stderr
    assert str(raised.value) and str(raised.value) in stderr


class _nothing:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


@pytest.mark.parametrize("events, message", [
    (pd.DataFrame({"onset": [1.0, np.nan], "duration": [0, 0]}), "row 1: the onset nan is not a finite number"),
    (pd.DataFrame({"onset": [1.0], "duration": [-2.0]}), "row 0: the duration -2 is negative"),
    (pd.DataFrame({"onset": [1.0], "duration": [0], "modulation": [np.inf]}), "the modulation inf is not a finite"),
    (pd.DataFrame({"onset": [1e16], "duration": [0]}), "beyond"),
    (pd.DataFrame({"onset": ["soon"], "duration": [0]}), "onset column holds something that is not a number"),
    (pd.DataFrame({"start": [1.0], "duration": [0]}), 'columns named "onset" and "duration"'),
    (pd.DataFrame({"onset": [], "duration": []}), "no events"),
])
def test_bad_event_tables_are_refused(events, message):
    kept = events.copy()
    with pytest.raises(ValueError, match=message):
        hrfplot.design_matrix(events, 2)
    pd.testing.assert_frame_equal(events, kept)


def test_a_table_without_trial_types_is_one_condition_named_events():
    design = hrfplot.design_matrix(pd.DataFrame({"onset": [0.0, 4.0], "duration": [1.0, 0.0]}), 2, volumes=20)
    assert list(design.columns) == ["events"] and len(design) == 20
    with pytest.warns(UserWarning, match="outside|after|end"):
        hrfplot.design_matrix(pd.DataFrame({"onset": [0.0, 400.0], "duration": [1.0, 0.0]}), 2, volumes=20)


def test_many_calls_neither_crash_nor_grow(files):
    events = pd.DataFrame({"onset": np.arange(0, 300, 7.5), "duration": 1.0,
                           "trial_type": np.tile(["a", "b", "c"], 14)[:40]})

    def work():
        design = hrfplot.design_matrix(events, 0.8, derivatives=True)
        hrfplot.efficiency(design)
        hrfplot.read_events(files["fsl"], format="fsl")

    for _ in range(20):
        work()
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for _ in range(300):
        work()
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 20_000  # kilobytes


def test_designs_computed_on_several_threads_at_once_are_the_same(files):
    # The computation runs without the GIL: threads overlap in it and must not
    # disturb one another.
    from concurrent.futures import ThreadPoolExecutor
    events = pd.DataFrame({"onset": np.arange(0, 600, 3.1), "duration": 0.5,
                           "trial_type": np.tile(["a", "b"], 100)[:194]})
    expected = hrfplot.design_matrix(events, 0.8, derivatives=True).to_numpy()
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda _: hrfplot.design_matrix(events, 0.8, derivatives=True).to_numpy(),
                                range(16)))
    for result in results:
        np.testing.assert_array_equal(result, expected)
