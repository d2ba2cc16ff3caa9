#!/usr/bin/env python3
"""Instructions per call of the entries that write a record's stored rows by a statement of their
own, for one or more libraries.

Usage: bench/statements/measure.py [--jobs N] [--rounds N] [--bench PATH] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's, or an earlier commit's). The bench program
(build-bench/bench/statements_bench, or --bench) runs once under callgrind for each call and
library (DARUZ_BENCH_LIBRARY), collecting only inside the calls of that kind past the warm-up. A row
gives a call's instructions per call, one column a library, then each library's against the first.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

CALLS = ["move-slip", "remove-settlements", "cancel-open", "cancel-services", "authorise", "unauthorise",
         "authorise-retro"]

if __name__ == "__main__":
    callgrind_measure.per_call_main(__doc__, CALLS, "statements_bench")
