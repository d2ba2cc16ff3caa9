#!/usr/bin/env python3
"""Instructions per iteration of the timed loop of Google Benchmark cases, for one or more builds.

Usage: bench/support/loop_measure.py [--jobs N] [--filter REGEX] [--toggle PATTERN] [--alone]
                                     BUILD [BUILD...]

Each BUILD is PROGRAM[@LIBRARY]: a bench program (one commit's build-bench/bench/<name>), and for a
program that loads libdaruz.so, the library it loads (DARUZ_BENCH_LIBRARY), so that one program can
run against several commits' libraries. The cases every build lists (--benchmark_list_tests) run
under callgrind, the counts zeroed where each timed loop starts and dumped where it ends
(benchmark::State::StartKeepRunning and FinishKeepRunning), so the cases' setup and the database's
creation stay out; with --toggle, only what runs inside the functions PATTERN names is counted
(--toggle-collect, e.g. '*Mede*'). A case of several runs counts its last (the one the program
reports; the mean of its repetitions where it has some), divided by its iterations.

The cases of one build run in one process, one after the other, as the program runs them when
asked for all (the database made once); --alone runs each case in a process of its own, as the
measure.py scripts do. A row gives a case's instructions per iteration, one column a build, then
each build's against the first; "failed" where the process ended with an error or the case gave
no count.
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

REPORT = "benchmark::JSONReporter::ReportRuns"


def split(build):
    program, _, library = build.partition("@")
    env = dict(os.environ)
    if library:
        env["DARUZ_BENCH_LIBRARY"] = library
    return program, env


def cases(build):
    program, env = split(build)
    run = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True, check=True, env=env)
    return [line for line in run.stdout.splitlines() if line]


def run(build, names, toggle):
    """Runs the cases Names of Build in one process under callgrind; returns {case: instructions
    per iteration} for those that gave a count ({} when the process failed)."""
    program, env = split(build)
    pattern = "|".join(re.escape(name) for name in names)
    options = [f"--zero-before=benchmark::State::StartKeepRunning*",
               f"--dump-before=benchmark::State::FinishKeepRunning*", f"--dump-before={REPORT}*"]
    if toggle:
        options.append(f"--toggle-collect={toggle}")
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "cg.out")
        done = subprocess.run(
            ["valgrind", "--tool=callgrind", *options, f"--callgrind-out-file={out}", program,
             f"--benchmark_filter=^({pattern})$", "--benchmark_format=json"],
            capture_output=True, text=True, env=env)
        if done.returncode != 0:
            sys.stderr.write(f"{build}: {done.stderr[-2000:]}\n")
            return {}
        dumps = []
        for name in sorted(glob.glob(out + ".*"), key=lambda name: int(name.rsplit(".", 1)[1])):
            with open(name) as f:
                text = f.read()
            dumps.append((REPORT in re.search(r"^desc: Trigger: (.*)$", text, re.M).group(1),
                          int(re.search(r"^(?:summary|totals): (\d+)", text, re.M).group(1))))
        # The loops' counts between two reports are one case's runs, its repetitions last.
        groups, loops = [], []
        for report, total in dumps:
            if not report:
                loops.append(total)
            elif loops:
                groups.append(loops)
                loops = []
        # A case registered more than once (a family of its own each time) counts the mean of them.
        reported = {}
        for entry in json.loads(done.stdout)["benchmarks"]:
            if entry.get("run_type", "iteration") == "iteration" and "error_occurred" not in entry:
                instance = (entry.get("family_index"), entry.get("per_family_instance_index"), entry["run_name"])
                reported.setdefault(instance, []).append(entry["iterations"])
    each = {}
    for ((_, _, name), iterations), loops in zip(reported.items(), groups):
        last = loops[-len(iterations):]
        if len(last) == len(iterations):
            each.setdefault(name, []).append(sum(t / i for t, i in zip(last, iterations)) / len(iterations))
    return {name: sum(values) / len(values) for name, values in each.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--filter", default="", help="only the cases this regular expression finds")
    parser.add_argument("--toggle", default="", help="count only inside the functions this pattern names")
    parser.add_argument("--alone", action="store_true", help="each case in a process of its own")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    shared = None
    for build in args.builds:
        listed = cases(build)
        shared = listed if shared is None else [case for case in shared if case in listed]
    shared = [case for case in dict.fromkeys(shared) if re.search(args.filter, case)]
    if not shared:
        sys.exit("no case shared by every build")
    groups = [[case] for case in shared] if args.alone else [shared]
    counts = {build: {} for build in args.builds}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = {pool.submit(run, build, group, args.toggle): build for group in groups for build in args.builds}
        for future in concurrent.futures.as_completed(runs):
            counts[runs[future]].update(future.result())
    width = max(len(case) for case in shared)
    print(f"{'case':{width}} " + " ".join(f"{f'[{n}]':>14}" for n in range(len(args.builds))))
    for case in shared:
        row = [counts[build].get(case) for build in args.builds]
        first = row[0]
        ratios = " ".join("-" if c is None or first is None else f"{c / first:.4f}" for c in row[1:])
        print(f"{case:{width}} " + " ".join(f"{'failed':>14}" if c is None else f"{c / 1e6:13.6f}M" for c in row) +
              f"  {ratios}", flush=True)
    for n, build in enumerate(args.builds):
        print(f"[{n}] {build}")


if __name__ == "__main__":
    main()
