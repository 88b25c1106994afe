#!/usr/bin/python3
"""The CSV export of 2^20 samples written with SciPy and pandas, as a peer for
"hrfplot --export=FILE.csv" at the same times.

Run as a whole process, imports included, as the command line is: the script
samples the double gamma with scipy.stats.gamma (bench/model_peer.py's
double_gamma), keeps single precision as the model does, and writes the four
columns with pandas' to_csv. Nothing is printed; the file is the result.
"""

import argparse
import sys

import numpy as np
import pandas as pd

from model_peer import DEFAULTS, MAX_SAMPLES, double_gamma


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("path", help="the CSV file to write")
    args = parser.parse_args()

    params = dict(DEFAULTS, tr=DEFAULTS["kernel_length"] / MAX_SAMPLES)
    columns = double_gamma(**params)
    names = ("time", "response", "undershoot", "hrf")
    # float32 columns: to_csv writes each as its shortest single-precision
    # text, as hrfplot does, rather than the longer text of its double.
    frame = pd.DataFrame({name: values.astype(np.float32) for name, values in zip(names, columns)})
    frame.to_csv(args.path, index=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
