#!/usr/bin/env python3
"""Instructions per call of a child's Delete, CancelarVencimento and the masters' Post, for one or
more libraries (a payable's instalment and expense line deleted within its edit and from its
browse state), and an instalment's Append and Post within the payable's edit after a Delete; and
an instalment's deletion at once from a payable whose month's withheld-tax payable it shares with
another payable.

Usage: bench/own-row/measure.py [--jobs N] [--rounds N] [--bench PATH] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's, or an earlier commit's). The bench program
(build-bench/bench/own_row_bench, or --bench) runs once under callgrind for each call and library
(DARUZ_BENCH_LIBRARY), collecting only inside the calls of that kind past the warm-up. A row gives
a call's instructions per call, one column a library, then each library's against the first.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

CALLS = ["delete", "cancel", "payable-post", "receivable-post", "line-delete", "browse-delete",
         "browse-line-delete", "edit-append", "browse-delete-taxes", "alone-delete-taxes"]

if __name__ == "__main__":
    callgrind_measure.per_call_main(__doc__, CALLS, "own_row_bench")
