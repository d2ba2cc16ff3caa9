#!/usr/bin/env python3
"""Instructions per registry check of the code-check benchmark's cases, for one or more libraries.

Usage: bench/code-check/measure.py [--jobs N] [--bench PATH] LIBRARY [LIBRARY...]

Each LIBRARY is a libdaruz.so (this tree's build-bench/libdaruz.so, or an earlier commit's). The
one bench program (build-bench/bench/code_check_bench, or --bench) runs each case once under
callgrind for each library (DARUZ_BENCH_LIBRARY), collecting only inside
TCodigosCadastrados::Verifica from the first timed iteration on. A row gives a case's instructions
per check, one column a library, then each library's against the first.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import callgrind_measure

ITEMS = [1, 12, 100, 300]
PRODUCTS = [300, 3300, 20000]


def measure(bench, library, items, products):
    output, total = callgrind_measure.collect(
        [bench, f"--benchmark_filter=ChecaPedidoDeItensNovos/itens:{items}/produtos:{products}/",
         "--benchmark_format=json"], library,
        ["--toggle-collect=TCodigosCadastrados::Verifica*", "--zero-before=*ComecaAMedir*"])
    return total / callgrind_measure.iterations(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", "code_check_bench"))
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    cases = [(i, p) for i in ITEMS for p in PRODUCTS]
    callgrind_measure.print_table(
        args.jobs, args.libraries, cases, lambda library, case: measure(args.bench, library, *case),
        "items products ", lambda case: f"{case[0]:5} {case[1]:8} ", lambda c: f"{c / 1e6:8.2f}M")


if __name__ == "__main__":
    main()
