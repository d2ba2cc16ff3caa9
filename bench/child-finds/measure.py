#!/usr/bin/env python3
"""Instructions per call of the child-finds benchmark's cases, for one or more libraries.

Usage: bench/child-finds/measure.py [--jobs N] [--bench PATH] [--filter REGEX] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's build-bench/libdaruz.so, or an earlier commit's). The
one bench program (build-bench/bench/child_finds_bench, or --bench) runs each case once under
callgrind for each library (DARUZ_BENCH_LIBRARY), collecting only inside Mede. A row gives a
case's instructions per call, one column a library, then each library's against the first; a
case that fails with a library (its process ends with an error) shows "failed".
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import tempfile

# Case names as the bench gives them (--benchmark_list_tests), the slowest first.
CASES = [
    "LacoDeFind/tipo:0/linhas:5000", "LacoDeFind/tipo:1/linhas:5000",
    "LacoDeFind/tipo:0/linhas:1000", "LacoDeFind/tipo:1/linhas:1000",
    "PrimeiroFind/tipo:0/linhas:5000/ultima:0", "PrimeiroFind/tipo:0/linhas:5000/ultima:1",
    "PrimeiroFind/tipo:1/linhas:5000/ultima:0", "PrimeiroFind/tipo:1/linhas:5000/ultima:1",
    "PrimeiroFind/tipo:0/linhas:1000/ultima:0", "PrimeiroFind/tipo:0/linhas:1000/ultima:1",
    "PrimeiroFind/tipo:1/linhas:1000/ultima:0", "PrimeiroFind/tipo:1/linhas:1000/ultima:1",
] + [f"AchaLinha/tipo:{t}/linhas:{n}/ultima:{u}" for t in (0, 1) for n in (10, 1000, 5000) for u in (0, 1)] + [
    f"{case}/tipo:{t}/linhas:5000" for case in ("FindDoMestre", "AbreFilho", "LacoDeNext") for t in (0, 1)
] + [f"{case}/tipo:{t}" for case in ("CicloComRollback", "SoRollback", "FindAposRollback") for t in (0, 1)]


def measure(bench, library, case):
    """Instructions per call; None when the case failed with that library."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--toggle-collect=*Mede*", f"--callgrind-out-file={out}", bench,
             f"--benchmark_filter=^{re.escape(case)}(/|$)", "--benchmark_format=json"],
            capture_output=True, text=True, env=dict(os.environ, DARUZ_BENCH_LIBRARY=library))
        if run.returncode != 0:
            return None
        iterations = json.loads(run.stdout)["benchmarks"][0]["iterations"]
        with open(out) as f:
            total = int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))
    return total / iterations


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", "child_finds_bench"))
    parser.add_argument("--filter", default="", help="only the cases this regular expression finds")
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    cases = [case for case in CASES if re.search(args.filter, case)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = {(library, case): pool.submit(measure, args.bench, library, case)
                for case in cases for library in args.libraries}
        width = max(len(case) for case in cases)
        print(f"{'case':{width}} " + " ".join(f"{f'[{n}]':>12}" for n in range(len(args.libraries))))
        for case in cases:
            counts = [runs[(library, case)].result() for library in args.libraries]
            first = counts[0]
            ratios = " ".join("-" if c is None or first is None else f"{c / first:.2f}" for c in counts[1:])
            print(f"{case:{width}} " + " ".join(f"{'failed':>12}" if c is None else f"{c / 1e6:11.3f}M" for c in counts) +
                  f"  {ratios}", flush=True)
    for n, library in enumerate(args.libraries):
        print(f"[{n}] {library}")


if __name__ == "__main__":
    main()
