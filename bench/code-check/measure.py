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
import concurrent.futures
import json
import os
import re
import subprocess
import tempfile

ITEMS = [1, 12, 100, 300]
PRODUCTS = [300, 3300, 20000]


def measure(bench, library, items, products):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--toggle-collect=TCodigosCadastrados::Verifica*",
             "--zero-before=*ComecaAMedir*", f"--callgrind-out-file={out}", bench,
             f"--benchmark_filter=ChecaPedidoDeItensNovos/itens:{items}/produtos:{products}/",
             "--benchmark_format=json"],
            capture_output=True, text=True, check=True, env=dict(os.environ, DARUZ_BENCH_LIBRARY=library))
        iterations = json.loads(run.stdout)["benchmarks"][0]["iterations"]
        with open(out) as f:
            total = int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))
    return total / iterations


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", "code_check_bench"))
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    cases = [(i, p) for i in ITEMS for p in PRODUCTS]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = {(library, case): pool.submit(measure, args.bench, library, *case)
                for library in args.libraries for case in cases}
        print("items products " + " ".join(f"[{n}]" for n in range(len(args.libraries))))
        for case in cases:
            counts = [runs[(library, case)].result() for library in args.libraries]
            ratios = " ".join(f"{c / counts[0]:.2f}" for c in counts[1:])
            print(f"{case[0]:5} {case[1]:8} " + " ".join(f"{c / 1e6:8.2f}M" for c in counts) + f"  {ratios}")
    for n, library in enumerate(args.libraries):
        print(f"[{n}] {library}")


if __name__ == "__main__":
    main()
