"""What the tests share: the programs to compare with, and the examples."""
import os
import pathlib
import subprocess

import pytest

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent


@pytest.fixture(scope="session")
def examples():
    return pathlib.Path(os.environ.get("TAPEWISE_EXAMPLES", SOURCE / "examples"))


def program(name, default):
    path = os.environ.get(name, str(SOURCE / "build" / "default" / default))
    if not os.access(path, os.X_OK):
        pytest.skip(f"no program at {path} (set {name})")
    return path


@pytest.fixture(scope="session")
def run_tapewise():
    """Runs the tapewise program with arguments on input, giving its output."""
    path = program("TAPEWISE_PROGRAM", "tapewise")

    def run(args, data):
        return subprocess.run([path, *args], input=data, stdout=subprocess.PIPE,
                              check=True).stdout

    return run


@pytest.fixture(scope="session")
def run_unlist():
    path = program("TAPEWISE_UNLIST", "tapewise-unlist")

    def run(data):
        return subprocess.run([path], input=data, stdout=subprocess.PIPE, check=True).stdout

    return run


@pytest.fixture(scope="session")
def run_report():
    """Runs tapewise-report with arguments, giving its output and exit status."""
    path = program("TAPEWISE_REPORT", "tapewise-report")

    def run(args):
        done = subprocess.run([path, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=False)
        return done.stdout, done.stderr, done.returncode

    return run
