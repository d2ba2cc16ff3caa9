#!/usr/bin/env python3
"""Instructions per call of a child's Delete, CancelarVencimento and the masters' Post, for one or
more libraries.

Usage: bench/own-row/measure.py [--jobs N] [--rounds N] [--bench PATH] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's, or an earlier commit's). The bench program
(build-bench/bench/own_row_bench, or --bench) runs once under callgrind for each call and library
(DARUZ_BENCH_LIBRARY), collecting only inside the calls of that kind past the warm-up. A row gives
a call's instructions per call, one column a library, then each library's against the first.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import tempfile

CALLS = ["delete", "cancel", "payable-post", "receivable-post"]


def measure(bench, library, call, rounds):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--callgrind-out-file={out}", bench, call,
             str(rounds)],
            capture_output=True, text=True, check=True, env=dict(os.environ, DARUZ_BENCH_LIBRARY=library))
        calls = int(re.search(r"^calls (\d+)", run.stdout, re.M).group(1))
        with open(out) as f:
            total = int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1))
    return total / calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", "own_row_bench"))
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = {(library, call): pool.submit(measure, args.bench, library, call, args.rounds)
                for library in args.libraries for call in CALLS}
        print("call            " + " ".join(f"{'[' + str(n) + ']':>10}" for n in range(len(args.libraries))))
        for call in CALLS:
            counts = [runs[(library, call)].result() for library in args.libraries]
            ratios = " ".join(f"{c / counts[0]:.2f}" for c in counts[1:])
            print(f"{call:15} " + " ".join(f"{c / 1e6:9.3f}M" for c in counts) + f"  {ratios}")
    for n, library in enumerate(args.libraries):
        print(f"[{n}] {library}")


if __name__ == "__main__":
    main()
