#!/usr/bin/env python3
"""Instructions per call of the child-lookups benchmark's cases, for one or more libraries.

Usage: bench/child-lookups/measure.py [--jobs N] [--bench PATH] [--filter REGEX] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's build-bench/libdaruz.so, or an earlier commit's). The
one bench program (build-bench/bench/child_lookups_bench, or --bench) runs each case once under
callgrind for each library (DARUZ_BENCH_LIBRARY), collecting only inside Mede. A row gives a
case's instructions per call, one column a library, then each library's against the first; a
case that fails with a library (its process ends with an error) shows "failed".
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

CASES = [f"AchaLinha/tipo:{t}/linhas:{n}/ultima:{u}" for t in range(6) for n in (10, 1000) for u in (0, 1)]


def measure(bench, library, case):
    """Instructions per call; None when the case failed with that library."""
    run = callgrind_measure.collect(
        [bench, f"--benchmark_filter=^{re.escape(case)}$", "--benchmark_format=json"], library,
        ["--toggle-collect=*Mede*"], check=False)
    if run is None:
        return None
    output, total = run
    return total / callgrind_measure.iterations(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", "child_lookups_bench"))
    parser.add_argument("--filter", default="", help="only the cases this regular expression finds")
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    cases = [case for case in CASES if re.search(args.filter, case)]
    width = max(len(case) for case in cases)
    callgrind_measure.print_table(
        args.jobs, args.libraries, cases, lambda library, case: measure(args.bench, library, case),
        f"{'case':{width}} ", lambda case: f"{case:{width}} ", lambda c: f"{c / 1e6:11.3f}M", 12)


if __name__ == "__main__":
    main()
