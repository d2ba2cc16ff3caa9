#!/usr/bin/env python3
"""Instructions per call of the child-lookups benchmark's cases, for one or more libraries.

Usage: bench/child-lookups/measure.py [--jobs N] [--bench PATH] [--filter REGEX] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's build-bench/libdaruz.so, or an earlier commit's). The
one bench program (build-bench/bench/child_lookups_bench, or --bench) runs each case once under
callgrind for each library (DARUZ_BENCH_LIBRARY), collecting only inside Mede. A row gives a
case's instructions per call, one column a library, then each library's against the first; a
case that fails with a library (its process ends with an error) shows "failed".
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

CASES = [f"AchaLinha/tipo:{t}/linhas:{n}/ultima:{u}" for t in range(6) for n in (10, 1000) for u in (0, 1)]


if __name__ == "__main__":
    callgrind_measure.per_case_main(__doc__, CASES, "child_lookups_bench")
