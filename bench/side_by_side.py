#!/usr/bin/env python3
"""Times commands side by side in rounds, so that each meets the same load: every round runs
hyperfine once over all of them (one warm-up run, then RUNS runs of each, one command after
the other), and the figures of all rounds are pooled. Prints, per command, the median wall
time, the fastest run and the mean processor time (user + system), and the load average
before each round. On a busy machine the medians move with the load; the ratios of commands
timed in the same rounds hold better.

Usage: bench/side_by_side.py [--rounds N] [--runs N] COMMAND...
Example:
  bench/side_by_side.py "build-release/cli/twinfind --contents --skip-links TREE" \\
                        "jdupes -r -q -z TREE"
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()

    walls = {command: [] for command in args.commands}
    cpus = {command: [] for command in args.commands}
    loads = []
    for _ in range(args.rounds):
        loads.append(os.getloadavg()[0])
        with tempfile.NamedTemporaryFile(suffix=".json") as export:
            subprocess.run(["hyperfine", "-N", "--warmup", "1", "--runs", str(args.runs),
                            "--export-json", export.name, *args.commands],
                           check=True, stdout=subprocess.DEVNULL)
            with open(export.name) as f:
                results = json.load(f)["results"]
        for result in results:
            walls[result["command"]] += result["times"]
            cpus[result["command"]].append(result["user"] + result["system"])
    print("load average before each round: " + " ".join("%.1f" % load for load in loads))
    for command in args.commands:
        print("%7.3f s wall (median of %d, fastest %.3f s)  %6.3f s CPU  %s"
              % (statistics.median(walls[command]), len(walls[command]), min(walls[command]),
                 statistics.mean(cpus[command]), command))


if __name__ == "__main__":
    main()
