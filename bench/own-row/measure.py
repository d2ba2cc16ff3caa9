#!/usr/bin/env python3
"""Instructions per call of a child's Delete, CancelarVencimento and the masters' Post, for one or
more libraries (a payable's instalment and expense line deleted within its edit and from its
browse state).

Usage: bench/own-row/measure.py [--jobs N] [--rounds N] [--bench PATH] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's, or an earlier commit's). The bench program
(build-bench/bench/own_row_bench, or --bench) runs once under callgrind for each call and library
(DARUZ_BENCH_LIBRARY), collecting only inside the calls of that kind past the warm-up. A row gives
a call's instructions per call, one column a library, then each library's against the first.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

CALLS = ["delete", "cancel", "payable-post", "receivable-post", "line-delete", "browse-delete",
         "browse-line-delete"]


def measure(bench, library, call, rounds):
    output, total = callgrind_measure.collect([bench, call, str(rounds)], library, ["--collect-atstart=no"])
    return total / int(re.search(r"^calls (\d+)", output, re.M).group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", "own_row_bench"))
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    callgrind_measure.print_table(
        args.jobs, args.libraries, CALLS, lambda library, call: measure(args.bench, library, call, args.rounds),
        f"{'call':19} ", lambda call: f"{call:19} ", lambda c: f"{c / 1e6:9.3f}M", 10)


if __name__ == "__main__":
    main()
