#!/usr/bin/env python3
"""Instructions, PDF bytes and pages of the DANFE benchmark's documents, for one or more builds.

Usage: bench/danfe/measure.py [--jobs N] TREE [TREE...]

Each TREE is a checkout where `make bench` has built build-bench/bench/danfe_bench. Each case runs
once under callgrind, counting only inside danfe::GeraPDF2; the figures are per document:
instructions, those of the form's construction (TFormDANFE::TFormDANFE, inclusive), those of its
destructor (TFormDANFE::~TFormDANFE, inclusive) and its share, PDF bytes and pages. Instruction
counts repeat exactly from run to run.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import tempfile

CASES = [
    ("1 product", "BM_ProductsToPdf/products:1/"),
    ("30 varied products", "BM_VariedProductsToPdf/products:30/"),
    ("100 products", "BM_ProductsToPdf/products:100/"),
    ("500 products", "BM_ProductsToPdf/products:500/"),
    ("landscape, 10 products", "BM_LandscapeDanfesToPdf/20/"),
]
CONSTRUCTOR = "TFormDANFE::TFormDANFE(TComponent*)"
DESTRUCTOR = "TFormDANFE::~TFormDANFE()"


def inclusive(annotated, function):
    """The greatest inclusive count callgrind_annotate gives a line naming function (0: none)."""
    return max((int(line.split()[0].replace(",", "")) for line in annotated.splitlines()
                if function in line and line.split()[0].replace(",", "").isdigit()), default=0)


def measure(tree, case_filter):
    bench = os.path.join(tree, "build-bench", "bench", "danfe_bench")
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--toggle-collect=danfe::GeraPDF2*", f"--callgrind-out-file={out}",
             bench, f"--benchmark_filter={case_filter}", "--benchmark_format=json"],
            capture_output=True, text=True, check=True)
        counters = json.loads(run.stdout)["benchmarks"][0]
        with open(out) as f:
            total = int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))
        annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                                   capture_output=True, text=True, check=True).stdout
    documents = counters["danfes"]
    return {"ir": total / documents, "ctor": inclusive(annotated, CONSTRUCTOR) / documents,
            "dtor": inclusive(annotated, DESTRUCTOR) / documents,
            "bytes": counters["pdf_bytes"], "pages": counters["pages"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("trees", nargs="+")
    args = parser.parse_args()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = {(name, tree): pool.submit(measure, tree, case_filter)
                for name, case_filter in CASES for tree in args.trees}
        print(f"{'case':24} {'tree':32} {'Ir/doc':>9} {'ctor':>8} {'dtor':>8} {'dtor %':>6} {'bytes':>9} "
              f"{'pages':>5}")
        for name, _ in CASES:
            for tree in args.trees:
                r = runs[(name, tree)].result()
                print(f"{name:24} {os.path.basename(os.path.abspath(tree)):32} {r['ir'] / 1e6:8.1f}M "
                      f"{r['ctor'] / 1e6:7.2f}M {r['dtor'] / 1e6:7.2f}M {100 * r['dtor'] / r['ir']:5.1f}% "
                      f"{r['bytes']:9.0f} {r['pages']:5.0f}")


if __name__ == "__main__":
    main()
