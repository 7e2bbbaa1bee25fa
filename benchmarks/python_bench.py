#!/usr/bin/env python3
"""The Python module against the C++ library: each job on whole buffers
(the benchmark's inputs) and 10,000 calls on 100 bytes, from Python and by
tapewise_whole_buffers, the same calls in C++.

    python3 benchmarks/python_bench.py DIR WHOLE_BUFFERS_TOOL RUNS

with the module on PYTHONPATH; benchmarks/run.sh runs it where the module
is built. Prints a table of median times, their ratio, and the goal.
"""
import statistics
import subprocess
import sys
import time

import tapewise

CALLS = 10_000


def median_seconds(runs, work):
    seconds = []
    for _ in range(runs):
        begin = time.perf_counter()
        work()
        seconds.append(time.perf_counter() - begin)
    return statistics.median(seconds)


def small(name, data):
    if name == "unlist":  # cut after a space or line end: no word cut short
        return data[:max(data.rfind(b" ", 0, 100), data.rfind(b"\n", 0, 100)) + 1]
    return data[:100]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, tool, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    cpp = dict(line.split() for line in subprocess.run(
        [tool, folder, str(runs)], check=True, stdout=subprocess.PIPE, text=True).stdout.splitlines())
    jobs = [
        ("encode", "text.txt", tapewise.encode),
        ("decode", "text.tape", tapewise.decode),
        ("list", "binary.tape", tapewise.list),
        ("unlist", "binary.list", tapewise.unlist),
    ]
    rows = []
    for name, file, call in jobs:
        with open(f"{folder}/{file}", "rb") as opened:
            data = opened.read()
        whole = median_seconds(runs, lambda: call(data))
        piece = small(name, data)

        def calls():
            for _ in range(CALLS):
                call(piece)

        few = median_seconds(runs, calls)
        rows.append((f"`{name}()`, {len(data) >> 20} MiB", whole, float(cpp[name]), "<= 1.2 x"))
        rows.append((f"`{name}()`, {CALLS:,} calls on {len(piece)} bytes", few,
                     float(cpp[name + "-100"]), "<= 3 x"))
    print(f"The Python module ({sys.executable}, kernel {tapewise.kernel()}) against the same "
          f"calls in C++, median of {runs} runs:\n")
    print("| work | Python | C++ | ratio | goal |")
    print("|---|---|---|---|---|")
    for work, python, native, goal in rows:
        print(f"| {work} | {python:.4f} s | {native:.4f} s | {python / native:.2f} x | {goal} |")


if __name__ == "__main__":
    main()
