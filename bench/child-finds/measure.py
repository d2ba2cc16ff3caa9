#!/usr/bin/env python3
"""Instructions per call of the child-finds benchmark's cases, for one or more libraries.

Usage: bench/child-finds/measure.py [--jobs N] [--bench PATH] [--filter REGEX] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's build-bench/libdaruz.so, or an earlier commit's). The
one bench program (build-bench/bench/child_finds_bench, or --bench) runs each case once under
callgrind for each library (DARUZ_BENCH_LIBRARY), collecting only inside Mede. A row gives a
case's instructions per call, one column a library, then each library's against the first; a
case that fails with a library (its process ends with an error) shows "failed".
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

# The stock documents' items (the issue's, entry's, transfer's, sales and purchase returns'), whose
# key puts the product before the number.
STOCK = (2, 3, 4, 5, 6)

# Case names as the bench gives them (--benchmark_list_tests), the slowest first.
CASES = [
    "LacoDeFind/tipo:0/linhas:5000", "LacoDeFind/tipo:1/linhas:5000",
    "LacoDeFind/tipo:0/linhas:1000", "LacoDeFind/tipo:1/linhas:1000",
    "PrimeiroFind/tipo:0/linhas:5000/ultima:0", "PrimeiroFind/tipo:0/linhas:5000/ultima:1",
    "PrimeiroFind/tipo:1/linhas:5000/ultima:0", "PrimeiroFind/tipo:1/linhas:5000/ultima:1",
    "PrimeiroFind/tipo:0/linhas:1000/ultima:0", "PrimeiroFind/tipo:0/linhas:1000/ultima:1",
    "PrimeiroFind/tipo:1/linhas:1000/ultima:0", "PrimeiroFind/tipo:1/linhas:1000/ultima:1",
    "LacoDeFindPendente/tipo:0/linhas:5000", "LacoDeFindPendente/tipo:1/linhas:5000",
    "LacoDeFindPendente/tipo:0/linhas:1000", "LacoDeFindPendente/tipo:1/linhas:1000",
] + [f"LacoDeFind/tipo:{t}/linhas:{n}" for n in (5000, 1000) for t in STOCK] + [
    f"PrimeiroFind/tipo:{t}/linhas:{n}/ultima:1" for n in (5000, 1000, 10) for t in STOCK
] + [f"{case}/tipo:{t}/linhas:{n}/ultima:{u}" for case, kinds in (("AchaLinha", (0, 1) + STOCK), ("AchaLinhaPendente", (0, 1)))
     for t in kinds for n in (10, 1000, 5000) for u in (0, 1)] + [
    f"{case}/tipo:{t}/linhas:5000" for case in ("FindDoMestre", "AbreFilho", "LacoDeNext", "LacoDeNextAposFind")
    for t in (0, 1)
] + [f"{case}/tipo:{t}" for case in ("CicloComRollback", "SoRollback", "FindAposRollback") for t in (0, 1)]


if __name__ == "__main__":
    callgrind_measure.per_case_main(__doc__, CASES, "child_finds_bench")
