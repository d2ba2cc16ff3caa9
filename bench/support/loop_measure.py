#!/usr/bin/env python3
"""Instructions per iteration of the timed loop of Google Benchmark cases, for one or more builds.

Usage: bench/support/loop_measure.py [--jobs N] [--filter REGEX] [--csv FILE] BUILD [BUILD...]

Each BUILD is PROGRAM[@LIBRARY]: a bench program (one commit's build-bench/bench/<name>), and for a
program that loads libdaruz.so, the library it loads (DARUZ_BENCH_LIBRARY), so that one program can
run against several commits' libraries. Each case the programs share (--benchmark_list_tests) runs
alone under callgrind, its counts zeroed where the timed loop starts and dumped where it ends
(benchmark::State::StartKeepRunning and FinishKeepRunning): what the case's setup and the database's
creation cost stays out. A run of several iterations counts the last run of the case (the one the
program reports; the mean of its repetitions where it has some), divided by its iterations. A row
gives a case's instructions per iteration, one column a build, then each build's against the first;
a case whose process ends with an error shows "failed".
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import callgrind_measure


def split(build):
    program, _, library = build.partition("@")
    return program, library


def cases(build):
    program, library = split(build)
    env = dict(os.environ)
    if library:
        env["DARUZ_BENCH_LIBRARY"] = library
    run = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True, check=True, env=env)
    return [line for line in run.stdout.splitlines() if line]


def measure(build, case):
    """Instructions per iteration of the timed loop of Case; None when the process failed."""
    program, library = split(build)
    env = dict(os.environ)
    if library:
        env["DARUZ_BENCH_LIBRARY"] = library
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "cg.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--zero-before=benchmark::State::StartKeepRunning*",
             "--dump-before=benchmark::State::FinishKeepRunning*", f"--callgrind-out-file={out}", program,
             f"--benchmark_filter=^{re.escape(case)}$", "--benchmark_format=json"],
            capture_output=True, text=True, env=env)
        if run.returncode != 0:
            return None
        runs = [b for b in json.loads(run.stdout)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
        dumps = sorted(glob.glob(out + ".*"), key=lambda name: int(name.rsplit(".", 1)[1]))[-len(runs):]
        if not runs or len(dumps) != len(runs):
            return None
        totals = []
        for name, result in zip(dumps, runs):
            with open(name) as f:
                totals.append(int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1)) /
                              result["iterations"])
    return sum(totals) / len(totals)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--filter", default="", help="only the cases this regular expression finds")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    shared = None
    for build in args.builds:
        listed = cases(build)
        shared = listed if shared is None else [case for case in shared if case in listed]
    shared = [case for case in dict.fromkeys(shared) if re.search(args.filter, case)]
    if not shared:
        sys.exit("no case shared by every build")
    width = max(len(case) for case in shared)
    callgrind_measure.print_table(
        args.jobs, args.builds, shared, measure, f"{'case':{width}} ", lambda case: f"{case:{width}} ",
        lambda c: f"{c / 1e6:11.3f}M", 12)


if __name__ == "__main__":
    main()
