"""HRF.from_text, HRF.preset and as_text against --from, --preset and --as."""

import io
import json

import numpy as np
import pandas as pd
import pytest

import hrfplot


def exported(program, *arguments):
    text = program(*arguments, "--export=-", "--format=csv").stdout
    return pd.read_csv(io.StringIO(text), dtype=np.float32).to_numpy()


def same_curve(h, program, *arguments):
    np.testing.assert_array_equal(h.samples().to_numpy(), exported(program, *arguments))
    assert h.metrics() == json.loads(program(*arguments, "--metrics").stdout)


@pytest.mark.parametrize("text", [
    "[6 16 1 1 6 0 32]",
    "p = [5.5 14 0.9 1.1 4 0.5 30]",
    "TWOGAM(5,1,0.097298116,15,1)",
    "delay=5, undershoot=15, dispersion=0.9, u_dispersion=1.2, ratio=0.2",
    "hrf('twogamma', 0.8, 5, 15, 6, 0, 1, 1)",
    "hrfplot --response-delay=5.25 --ratio=4",
])
def test_from_text_reads_what_from_reads(text, program):
    base = hrfplot.HRF(tr=0.8)
    same_curve(hrfplot.HRF.from_text(text, base=base), program, "--tr=0.8", f"--from={text}")


@pytest.mark.parametrize("name", ["spm", "glover", "fsl", "afni-spmg1", "nilearn-spm", "nilearn-glover"])
def test_presets_are_the_command_lines(name, program):
    same_curve(hrfplot.HRF.preset(name, tr=0.8), program, f"--preset={name}", "--tr=0.8")


@pytest.mark.parametrize("package", ["spm", "nilearn", "afni", "fsl", "neuroelf", "fmrihrf"])
@pytest.mark.parametrize("case", [{}, {"tr": 0.7, "onset": 1.5, "response_delay": 5.2, "ratio": 4.5}])
def test_as_text_prints_what_as_prints(package, case, program):
    options = [f"--{k.replace('_', '-')}={v!r}" for k, v in case.items()]
    h = hrfplot.HRF(**case)
    assert h.as_text(package) == program(*options, f"--as={package}").stdout
    # Read back, the text gives the very same parameters (but the TR, the user's own).
    assert hrfplot.HRF.from_text(h.as_text(package), base=h) == h


@pytest.mark.parametrize("call, arguments", [
    (lambda: hrfplot.HRF.from_text("bogus"), ["--from=bogus", "--metrics"]),
    (lambda: hrfplot.HRF.from_text("[6 16 1 1 6 0 32 0.5]"), ["--from=[6 16 1 1 6 0 32 0.5]", "--metrics"]),
    (lambda: hrfplot.HRF.preset("nope"), ["--preset=nope"]),
    (lambda: hrfplot.HRF(response_delay=float("inf")).as_text("spm"), ["--response-delay=inf", "--as=spm"]),
])
def test_refusals_carry_the_command_lines_message(call, arguments, program):
    with pytest.raises(ValueError) as raised:
        call()
    stderr = program(*arguments, check=False).stderr
    assert str(raised.value) and str(raised.value) in stderr


def test_a_text_tr_that_is_not_applied_is_warned_of():
    with pytest.warns(UserWarning, match="repetition time, 0.7 s, is not applied"):
        h = hrfplot.HRF.from_text("spm_hrf(0.7, [6 16 1 1 6 0 32])")
    assert h == hrfplot.HRF()
    with pytest.raises(TypeError):
        hrfplot.HRF.from_text(6)
    # --as also takes "all"; as_text one package.
    with pytest.raises(ValueError, match="^unknown package 'matlab'; use spm, nilearn, afni, fsl, neuroelf or fmrihrf$"):
        hrfplot.HRF().as_text("matlab")
