#!/usr/bin/env python3
"""Times the digest cache side by side on one tree, warm page cache: a walk by sizes, a
contents search without the cache, a first contents search with an empty cache (which fills
it) and a second one with the filled cache, in rounds, so that every mode meets the same load.
Prints the median wall and CPU times, the peak memory, the ratios the goals name, and the
database's size for each file it keeps. Checks that every contents search prints the same
groups.

  cache_bench.py TWINFIND TREE [--runs N]

The cache goes to a scratch folder (XDG_CACHE_HOME), never the user's. Files on a file
system without a lasting name are not kept: run it on ext2/3/4 or btrfs, or where the mount
table or /dev/disk/by-uuid gives the tree's file system a UUID; and files changed within the
kernel's writeback window before a search (73 s with its defaults) are not kept either: make
the tree a few minutes before. It fails when the filled cache holds no entry.
"""
import argparse
import hashlib
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, env):
    """Wall seconds, CPU seconds, peak resident KiB and a digest of standard output."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    digest = hashlib.sha256()
    for block in iter(lambda: process.stdout.read(1 << 20), b""):
        digest.update(block)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, digest.hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("twinfind")
    parser.add_argument("tree")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="twinfind-cache-bench-")
    cache_home = os.path.join(scratch, "cache")
    database = os.path.join(cache_home, "twinfind", "digests.sqlite")
    env = dict(os.environ, XDG_CACHE_HOME=cache_home)
    sizes = [args.twinfind, "--sizes", args.tree]
    contents = [args.twinfind, "--contents", args.tree]
    cached = [args.twinfind, "--contents", "--cache", args.tree]
    modes = ["sizes", "contents", "contents, cache empty", "contents, cache filled"]
    results = {mode: [] for mode in modes}
    load_before = os.getloadavg()
    try:
        # One run of each first, for the page cache.
        run(sizes, env)
        run(contents, env)
        for _ in range(args.runs):
            results["sizes"].append(run(sizes, env))
            results["contents"].append(run(contents, env))
            shutil.rmtree(cache_home, ignore_errors=True)
            results["contents, cache empty"].append(run(cached, env))
            results["contents, cache filled"].append(run(cached, env))

        groups = {r[3] for mode in modes[1:] for r in results[mode]}
        if len(groups) != 1:
            sys.exit("the contents searches printed different groups")

        size = sum(os.path.getsize(database + suffix)
                   for suffix in ("", "-wal") if os.path.exists(database + suffix))
        with sqlite3.connect(database) as db:
            entries = db.execute("SELECT count(*) FROM file").fetchone()[0]
            whole = db.execute("SELECT count(*) FROM file WHERE sha256 IS NOT NULL").fetchone()[0]
        if entries == 0:
            sys.exit("the cache kept nothing: the tree's file system has no lasting name, "
                     "or its files changed within the writeback window")
        files = sum(len(names) for _, _, names in os.walk(args.tree))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    medians = {mode: (statistics.median(r[0] for r in results[mode]),
                      statistics.median(r[1] for r in results[mode]),
                      max(r[2] for r in results[mode])) for mode in modes}
    print("tree: %s (%d files), %d rounds, load average before %.2f %.2f %.2f"
          % (args.tree, files, args.runs, *load_before))
    print("| search | wall (median) | CPU (median) | peak memory |")
    print("|---|---:|---:|---:|")
    for mode in modes:
        wall, cpu, peak = medians[mode]
        print("| %s | %.2f s | %.2f s | %.1f MiB |" % (mode, wall, cpu, peak / 1024))
    print()
    print("second run with the cache / sizes: %.2f (goal at most 1.5)"
          % (medians["contents, cache filled"][0] / medians["sizes"][0]))
    print("first run with the cache / without: %.2f (goal at most 1.15)"
          % (medians["contents, cache empty"][0] / medians["contents"][0]))
    print("contents without the cache / sizes: %.2f" % (medians["contents"][0] / medians["sizes"][0]))
    print("database: %.1f MiB for %d entries (%d with a SHA-256 digest): %.0f bytes an entry"
          % (size / 2**20, entries, whole, size / max(entries, 1)))


if __name__ == "__main__":
    main()
