"""Shared fixtures: the hrfplot program the module is compared with."""

import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def program():
    """Runs the command line with arguments and returns its standard output (text)."""
    binary = os.environ["HRFPLOT_BINARY"]

    def run(*arguments, check=True):
        done = subprocess.run([binary, *arguments], capture_output=True, text=True)
        if check and done.returncode != 0:
            raise AssertionError(f"hrfplot {' '.join(arguments)} exited {done.returncode}: {done.stderr}")
        return done

    return run
