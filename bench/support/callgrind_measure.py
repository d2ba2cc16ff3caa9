"""A bench program run under callgrind against one or more builds of the library, and the table of
what each run collected: the part the measure.py scripts share."""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import tempfile


def collect(command, library, options, check=True):
    """Runs Command (the bench program and its arguments) under callgrind with Options, the library
    at Library loaded (DARUZ_BENCH_LIBRARY). Returns the program's standard output and the
    instructions callgrind collected; when the program ends with an error, None, or with Check
    subprocess.CalledProcessError."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", *options, f"--callgrind-out-file={out}", *command],
            capture_output=True, text=True, check=check, env=dict(os.environ, DARUZ_BENCH_LIBRARY=library))
        if run.returncode != 0:
            return None
        with open(out) as f:
            total = int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1))
    return run.stdout, total


def iterations(output):
    """The iterations of the one case a Google Benchmark program ran (--benchmark_format=json)."""
    return json.loads(output)["benchmarks"][0]["iterations"]


def print_table(jobs, libraries, rows, measure, head, label, cell, column=0):
    """Runs Measure(library, row) for each library and row, Jobs at a time, and prints a table: Head
    and a column [n] a library (right-aligned in Column characters), then a line a row as soon as
    its runs are done: Label(row), each library's count as Cell gives it ("failed" where Measure
    gave None), each library's against the first; last the libraries by number."""
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        runs = {(library, row): pool.submit(measure, library, row) for row in rows for library in libraries}
        print(head + " ".join(f"{f'[{n}]':>{column}}" for n in range(len(libraries))))
        for row in rows:
            counts = [runs[(library, row)].result() for library in libraries]
            first = counts[0]
            ratios = " ".join("-" if c is None or first is None else f"{c / first:.2f}" for c in counts[1:])
            print(label(row) + " ".join(f"{'failed':>{column}}" if c is None else cell(c) for c in counts) +
                  f"  {ratios}", flush=True)
    for n, library in enumerate(libraries):
        print(f"[{n}] {library}")


def per_call_main(doc, calls, program, label_width=19):
    """The main of a measure.py whose bench program (build-bench/bench/<program>) takes a call and
    its rounds and prints "calls <n>": instructions per call of each of Calls, one column a library
    given on the command line, then each library's against the first."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", program))
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()

    def measure(library, call):
        output, total = collect([args.bench, call, str(args.rounds)], library, ["--collect-atstart=no"])
        return total / int(re.search(r"^calls (\d+)", output, re.M).group(1))

    print_table(args.jobs, args.libraries, calls, measure, f"{'call':{label_width}} ",
                lambda call: f"{call:{label_width}} ", lambda c: f"{c / 1e6:9.3f}M", 10)


def per_case_main(doc, cases, program):
    """The main of a measure.py whose Google Benchmark program (build-bench/bench/<program>) counts
    only inside its functions named Mede: instructions per call of each of Cases (whole case names,
    or their start up to a "/"), one column a library given on the command line, then each
    library's against the first; a case failing with a library shows "failed"."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bench", default=os.path.join("build-bench", "bench", program))
    parser.add_argument("--filter", default="", help="only the cases this regular expression finds")
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()

    def measure(library, case):
        run = collect([args.bench, f"--benchmark_filter=^{re.escape(case)}(/|$)", "--benchmark_format=json"],
                      library, ["--toggle-collect=*Mede*"], check=False)
        if run is None:
            return None
        output, total = run
        return total / iterations(output)

    chosen = [case for case in cases if re.search(args.filter, case)]
    width = max(len(case) for case in chosen)
    print_table(args.jobs, args.libraries, chosen, measure, f"{'case':{width}} ", lambda case: f"{case:{width}} ",
                lambda c: f"{c / 1e6:11.3f}M", 12)
