#!/usr/bin/env python3
"""Writes a fuzz target's seed inputs, the extremes a user can reach, into a folder.

    make_seeds.py TARGET FOLDER

TARGET is fuzz_model, fuzz_view, fuzz_plot, fuzz_files or fuzz_events; each target's source
describes its layout of an input at the top. Every parameter list is in the parameter table's
order: tr, kernel length, onset, response delay, response dispersion, undershoot
delay, undershoot dispersion, ratio. The folder's earlier seeds are replaced.
"""
import itertools
import math
import pathlib
import struct
import sys

DEFAULTS = [2.0, 32.0, 0.0, 6.0, 1.0, 16.0, 1.0, 6.0]
TR, KERNEL = 0, 1
EXTREMES = [0.0, -0.0, -1.0, math.inf, -math.inf, math.nan, 1e38, -1e38, 1e-45, 1e-40, 1e-5, 1e7]
POINTERS = [(125.0, 100.0), (-1e30, 0.0), (10.0, 5.0), (449.0, 249.0), (math.nan, math.nan), (1e9, -1e9)]


def with_values(**changes):
    """The defaults with some parameters changed, by index: with_values(tr=1.0, kernel=7.0)."""
    params = list(DEFAULTS)
    indices = {"tr": TR, "kernel": KERNEL, "onset": 2, "ratio": 7}
    for name, value in changes.items():
        params[indices[name]] = value
    return params


def parameter_extremes():
    """The defaults, then each parameter in turn at each extreme."""
    yield list(DEFAULTS)
    for index, value in itertools.product(range(8), EXTREMES):
        params = list(DEFAULTS)
        params[index] = value
        yield params


def floats(values):
    return struct.pack(f"<{len(values)}f", *values)


def model_seeds():
    # Parameters, then x, k and theta for one direct call of the density.
    for params in parameter_extremes():
        yield floats(params + [1.0, 1.0, 3.0])
    for kernel, tr in [
        (0.7, 0.1),                  # 7 samples in single precision, 6 in double
        (32.0, 3.0), (2.0, 2.0), (0.99, 1.0), (-32.0, -2.0),
        (65536.0, 1.0), (65537.0, 1.0),                      # the longest list checked sample by sample, and one more
        (2.0 ** 20, 1.0), (2.0 ** 20 + 1, 1.0),              # the model's bound, and the first list it cuts
        (2147483520.0, 1.0), (2.0 ** 31, 1.0), (-2.0 ** 31, -1.0),  # the largest count, and the first quotient past it
    ]:
        yield floats(with_values(kernel=kernel, tr=tr) + [1.0, 1.0, 3.0])
    # Times and dispersions with long fractions, where every rounding of the arithmetic shows.
    yield floats([0.1, 32.0, 0.05, 6.0, 0.37, 16.0, 1.3, 6.0] + [2.7, 16.2, 0.37])
    for x, k, theta in itertools.product([0.0, -1.0, 1e-45, 1e38, math.inf, math.nan], [0.0, -1.0, 1e38], [0.0, -1.0]):
        yield floats(DEFAULTS + [x, k, theta])


def view_seeds():
    # Parameters, width and height, a check-box word of two bits per box, pointer events.
    all_on = 0b01010101

    def encode(params, size, boxes=all_on, events=None, options=0, pins=()):
        # Options from bit 8, the pin count from bit 12; each pin a parameter row and its value.
        data = floats(params) + struct.pack("<2HI", *size, boxes | options << 8 | len(pins) << 12)
        for row, value in pins:
            data += struct.pack("<Bf", row, value)
        if events is None:
            events = [("move", p) for p in POINTERS] + [("leave", None), ("move", POINTERS[0]), ("leave", None)]
        for kind, point in events:
            data += b"\x01" if kind == "leave" else b"\x00" + floats(point)
        return data

    for params in parameter_extremes():
        yield encode(params, (450, 250))
    for size in [(0, 0), (1, 1), (49, 49), (50, 50), (51, 51), (1024, 1024), (1, 1024), (1024, 1)]:
        yield encode(DEFAULTS, size)
    # Lines on, off (dots) and mixed (nothing drawn), with curves on, off and mixed.
    for lines, curves in itertools.product([1, 0, 2], [0b010101, 0, 0b101010, 0b000110]):
        yield encode(DEFAULTS, (450, 250), lines | curves << 2)
    yield encode(with_values(kernel=4096.0, tr=1.0), (1024, 1024))   # the longest list the target allows
    yield encode(with_values(kernel=16e6, tr=1.0), (1024, 1024))     # cut down by the decoder
    yield encode(with_values(kernel=-32.0, tr=-2.0), (450, 250))     # negative times
    yield encode(with_values(onset=40.0), (450, 250))                # every sample before the onset
    yield encode(DEFAULTS[:7] + [1e-5], (450, 250))                  # values in the thousands
    yield encode(with_values(kernel=1e38, tr=1e35), (450, 250))      # an enormous time axis
    yield encode(DEFAULTS, (450, 250), events=[("leave", None)] * 3)
    # The view options (mark, continuous, time and dispersion derivatives) one by one and all
    # together, with pins of other parameters: none, up to the limit, and one beyond it.
    other_pins = [(7, 3.0), (3, 5.0), (1, 4096.0), (4, math.nan), (0, 0.5), (6, 1e-45), (2, -4.0)]
    for options in [0b0001, 0b0010, 0b0100, 0b1000, 0b1111]:
        yield encode(DEFAULTS, (450, 250), options=options)
    for count in [1, 4, 5]:
        yield encode(DEFAULTS, (450, 250), options=0b1111, pins=other_pins[:count])
    for params in [with_values(tr=0.0), with_values(kernel=math.inf), with_values(ratio=math.nan),
                   with_values(kernel=4096.0, tr=1.0), with_values(kernel=-32.0, tr=-2.0)]:
        yield encode(params, (1024, 1024), options=0b1111, pins=other_pins[:2])
    yield encode(DEFAULTS, (0, 0), options=0b1111, pins=other_pins[:4])


def plot_seeds():
    # Parameters, width and height, four check-box bytes (0 off, 1 on, 2 mixed),
    # pointer positions as float pairs.
    def encode(params, size, boxes=(1, 1, 1, 1), pointers=POINTERS):
        data = floats(params) + struct.pack("<2H", *size) + bytes(boxes)
        for point in pointers:
            data += floats(point)
        return data

    for params in parameter_extremes():
        yield encode(params, (450, 250))
    for size in [(450, 250), (0, 0), (49, 49), (50, 50), (51, 51), (3840, 2160), (640, 420)]:
        yield encode(DEFAULTS, size)
    for boxes in [(0, 1, 1, 1), (2, 1, 1, 1), (1, 0, 2, 0), (0, 0, 0, 0)]:
        yield encode(DEFAULTS, (450, 250), boxes)
    yield encode(with_values(tr=2.0 ** -15), (1200, 800))           # 2^20 samples
    yield encode(with_values(tr=1.0, kernel=16e6), (1200, 800))     # more than the bound
    yield encode(with_values(tr=-2.0, kernel=-32.0), (450, 250))    # negative times
    yield encode(DEFAULTS[:7] + [1e-5], (450, 250))                 # values in the thousands
    yield encode(with_values(tr=1.0, kernel=16777216.0), (450, 250))  # as many time ticks as a float counts


def parameter_file(values, version=1, format_name="hrfplot-parameters", extra=""):
    keys = ["tr", "kernel-length", "onset", "response-delay", "response-dispersion", "undershoot-delay",
            "undershoot-dispersion", "ratio"]
    members = [f'"format": "{format_name}"', f'"version": {version}']
    members += [f'"{key}": {value}' for key, value in zip(keys, values)]
    return ("{\n  " + ",\n  ".join(members) + extra + "\n}\n").encode()


def files_seeds():
    # Texts, each given to every reader: parameter files good and bad, sample
    # files of each format, numbers, SPM vectors, and command lines, whose
    # arguments are separated by NUL bytes.
    text_defaults = ["2", "32", "0", "6", "1", "16", "1", "6"]
    yield parameter_file(text_defaults)
    yield parameter_file(["0.1", "-0.0", '"nan"', '"inf"', '"-inf"', "1e-45", "3.4028235e+38", "1.17549435e-38"])
    yield parameter_file(text_defaults, version=2)                      # a newer file
    yield parameter_file(text_defaults, format_name="something-else")
    yield parameter_file(text_defaults[:7])                             # a key missing
    yield parameter_file(text_defaults, extra=',\n  "tr": 3')           # a key repeated
    yield parameter_file(text_defaults, extra=',\n  "colour\\n": 1')   # an unknown key with a line break
    yield parameter_file(["1e39"] + text_defaults[1:])                  # beyond single precision
    yield parameter_file(['"fast"'] + text_defaults[1:])
    yield b"\xef\xbb\xbf" + parameter_file(text_defaults)               # with a byte-order mark
    yield b"[1, 2, 3]"
    yield b'{"format": "hrfplot-parameters", "version": 1, "tr": '     # cut short

    yield b"time,response,undershoot,hrf\n0,0,0,0\n2,0.5,-0.01,0.49\r\n4,nan,inf,-inf\n"
    yield b"time\tresponse\tundershoot\thrf\n0\t0\t0\t0\n\n2\t0.5\t0.01\t0.49\n"
    yield b"time,hrf,time\n1,2,3\n"                                   # a name twice
    yield b"time,hrf\n1,2,3\n"                                         # a row too long
    yield b"# AFNI\n0\n0.0860\n0.1720\n"
    yield b"0 0.1 0.2\n0.05 0.1 0.2\n0.1\t0.1\t0.2\n"
    yield b"1 2\n3\n"                                                  # a row too short

    # Curves to overlay; the first byte names the file: .csv, .tsv, .1D or .txt by its value modulo 4.
    yield b"time,hrf\n0,0\n1,0.2\n2,0.5\n3,0.1\n4,-0.05\n"
    yield b"time,spm,fsl\n0,0,0\n1,0.2,0.1\n2,0.5,0.4\n3,0.1,0.2\n"            # a column to choose
    yield b"a\ttime\n0.1\t0\n0.2\t1\n0.3\t0.5\n0.4\t2\n"                   # times going back
    yield b"2\n0.1\n0.5\n0.2\n-0.1\n"                                          # one value a line
    yield b"# comment\n0\n0.1\n\n0.5\n0.2\n"
    yield b"time,hrf\n0,0\n1,x\n"
    for number in [b"2", b"-0.5", b".5", b"5.", b"1e-3", b"1E+3", b"+inf", b"-Infinity", b"nan", b"\xe2\x88\x922",
                   b"1e-50", b"3.5e38", b"0x10", b" 1", b"1,5"]:
        yield number

    for vector in [b"[6 16 1 1 6 0 32]", b"6, 16, 1, 1, 6, 0, 32", b"  [6,16 , 1,1,6,0,32]\n", b"[+6 16 1 1 6 0 32]",
                   b"[6 16 0 1 6 0 32]", b"[6 16 1 1e-300 6 0 32]", b"[6 16 1 1 6 0]", b"[6 16 1 1 6 0 32",
                   b"[6 16 1 1 nan 0 32]", b"[6 16 1 1 6 0 1e400]", b"[6,,16 1 1 6 0 32]", b"[1e-300 16 1e-300 1 6 0 32]"]:
        yield vector

    for arguments in [
        ["--tr=1.5", "--onset", "-2"], ["-tr", "2", "--ratio=inf", "--onset=nan"],
        ["saved.hrf.json", "--ratio=8"], ["--tr=2", "--export=hrf.1D"], ["--export=basis.txt", "--format=tsv"],
        ["--export-plot=hrf.svg", "--size=1200x800"], ["--export-plot=hrf.PNG", "--size=8192x1"],
        ["--response-delay=5", "--metrics"], ["--help"], ["-v"], ["--", "-file"],
        # Refused: a missing value, an unknown option, a value that is not a number or beyond
        # range, a format without an export, a size without a plot, two files.
        ["--tr"], ["--colour=red"], ["--tr=fast"], ["--tr=1e39"], ["--format=csv"], ["--size=0x10"],
        ["--export-plot=a.svg", "--size=8193x10"], ["--export=out"], ["a.hrf.json", "b.hrf.json"],
        ["--export-plot=plot"], ["--tr=line\nbreak"], ["--export="],
        # What hrfplot answers without Qt, and what it must leave to the Qt program.
        ["--preset=glover", "--as=all", "--tr", "0.8"], ["--from=[6 16 1 1 6 0 32]", "-metrics"], ["--h"],
        ["--as=spm", "--metrics"], ["--metrics=1"], ["--tr", "--help"], ["--help", "--colour=red"],
    ]:
        yield b"\0".join(argument.encode() for argument in arguments)

    # Eight floats: models whose SPM vectors must convert back exactly.
    yield floats(DEFAULTS)
    yield floats([2.0, 32.0, -1.0, 1e-45, 1e-45, 3.4e38, 3.4e38, -0.0])
    yield floats([2.0, 32.0, 0.1, 6.1, 0.9, 15.3, 1.1, 6.7])


def events_seeds():
    """Events files: a format byte (by content, BIDS, FSL, AFNI), an AFNI run byte, the text."""
    files = [
        (0, 1, b"onset\tduration\ttrial_type\n0\t20\tblock\n60\t20\tblock\n32.5\t0\tbeep\n"),
        (0, 1, b"\xef\xbb\xbfonset\tduration\tmodulation\r\n-10\t14\t2\r\nn/a\t1\t1\r\n"),
        (1, 1, b'onset\tduration\ttrial_type\n1\t1\t"a\tb"\n1\t1\tn/a\n'),
        (1, 1, b"onset\tduration\n1\t-2\n"),
        (0, 1, b"0 30 1\n60 30 0.5\n"),
        (2, 1, b"0 1\n10 1\n"),
        (2, 1, b"1e300 1e300 1e-300\n-1e300 0 -1\n"),
        (0, 2, b"5\n# comment\n1*2 3:4 5*0.5:1.5 *\n"),
        (3, 1, b"* \n"),
        (3, 3, b"1 2\n*\n"),
        (3, 1, b"1*2*3\n"),
        (0, 1, b""),
    ]
    for format_byte, run_byte, text in files:
        yield bytes([format_byte, run_byte]) + text


TARGETS = {"fuzz_model": model_seeds, "fuzz_view": view_seeds, "fuzz_plot": plot_seeds, "fuzz_files": files_seeds,
           "fuzz_events": events_seeds}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in TARGETS:
        sys.exit(f"usage: make_seeds.py {{{','.join(TARGETS)}}} FOLDER")
    target, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("seed-*"):
        old.unlink()
    count = 0
    for count, data in enumerate(TARGETS[target](), start=1):
        (folder / f"seed-{count:03d}").write_bytes(data)
    print(f"{count} {target} seeds in {folder}")


if __name__ == "__main__":
    main()
