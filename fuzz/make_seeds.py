#!/usr/bin/env python3
"""Writes the fuzz target's seed inputs, the extremes a user can reach, into a folder.

Layout of an input: eight little-endian floats (tr, kernel length, onset, response
delay, response dispersion, undershoot delay, undershoot dispersion, ratio), the
view's width and height (uint16), four check-box bytes (lines, response,
undershoot, HRF: 0 off, 1 on, 2 mixed), then pointer positions as float pairs.
"""
import itertools
import math
import pathlib
import struct
import sys

DEFAULTS = [2.0, 32.0, 0.0, 6.0, 1.0, 16.0, 1.0, 6.0]
EXTREMES = [0.0, -0.0, -1.0, math.inf, -math.inf, math.nan, 1e38, -1e38, 1e-45, 1e-40, 1e-5, 1e7]
SIZES = [(450, 250), (0, 0), (49, 49), (50, 50), (51, 51), (3840, 2160), (640, 420)]
POINTERS = [(125.0, 100.0), (-1e30, 0.0), (10.0, 5.0), (449.0, 249.0), (math.nan, math.nan), (1e9, -1e9)]


def encode(params, size, boxes=(1, 1, 1, 1), pointers=POINTERS):
    data = struct.pack("<8f", *params) + struct.pack("<2H", *size) + bytes(boxes)
    for x, y in pointers:
        data += struct.pack("<2f", x, y)
    return data


def seeds():
    yield encode(DEFAULTS, (450, 250))
    for index, value in itertools.product(range(8), EXTREMES):
        params = list(DEFAULTS)
        params[index] = value
        yield encode(params, (450, 250))
    for size in SIZES:
        yield encode(DEFAULTS, size)
    for boxes in [(0, 1, 1, 1), (2, 1, 1, 1), (1, 0, 2, 0), (0, 0, 0, 0)]:
        yield encode(DEFAULTS, (450, 250), boxes)
    yield encode([2.0 ** -15] + DEFAULTS[1:], (1200, 800))        # 2^20 samples
    yield encode([1.0, 16e6] + DEFAULTS[2:], (1200, 800))         # more than the bound
    yield encode([-2.0, -32.0] + DEFAULTS[2:], (450, 250))        # negative times
    yield encode(DEFAULTS[:7] + [1e-5], (450, 250))               # values in the thousands
    yield encode([1.0, 16777216.0] + DEFAULTS[2:], (450, 250))    # as many time ticks as a float counts


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz-seeds")
    folder.mkdir(parents=True, exist_ok=True)
    count = 0
    for count, data in enumerate(seeds(), start=1):
        (folder / f"seed-{count:03d}").write_bytes(data)
    print(f"{count} seeds in {folder}")


if __name__ == "__main__":
    main()
