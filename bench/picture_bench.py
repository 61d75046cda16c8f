#!/usr/bin/env python3
"""Similar pictures: twinfind against findimagedupes and dupeGuru's picture mode, side by side.

Quality, on the labelled set of make_picture_set.py: each tool at its defaults over the set;
pairwise precision (of all pairs of files a tool puts in one group, the share that are pictures
of one family: a base and its variants) and recall (the share of variants a tool puts in one
group with their base), over the variants that keep the picture whole (resize, quality, format,
brightness, overlay) and over those that cut or turn it (crops, turns, mirror, EXIF turn).

Speed, on the speed set (make_picture_set.py --photos N): wall time and pictures a second,
warm (the files in the page cache; median of --runs) and cold (the page cache dropped before
each run; median of --cold-runs), and a second twinfind search with --cache against a --sizes
walk of the same folder.

    sudo python3 bench/picture_bench.py --twinfind build-release/cli/twinfind \\
        --labelled /var/tmp/pictures-labelled --speed /var/tmp/pictures-speed
"""
import argparse
import itertools
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

WHOLE = {"resize50", "resize25", "quality60", "png", "webp", "heic", "brighter10", "darker10", "overlay"}
CUT_OR_TURNED = {"crop2", "crop5", "rotate90", "rotate180", "mirror", "exifrotated"}
HERE = os.path.dirname(os.path.abspath(__file__))


def twinfind_groups(twinfind, folder, extra=()):
    out = subprocess.run([twinfind, "--pictures", "--json", *extra, folder], check=True,
                         capture_output=True, text=True).stdout
    return [list(group) for group in json.loads(out)]


def findimagedupes_groups(folder):
    out = subprocess.run(["findimagedupes", "-R", folder], capture_output=True, text=True).stdout
    return [line.split(" ") for line in out.splitlines() if line.strip()]


def dupeguru_groups(folder):
    out = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "dupeguru_pictures.py"), folder],
                         check=True, capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def score(groups, truth):
    """Pairwise precision, and recall over the two kinds of variants."""
    name = os.path.basename
    group_of = {}
    correct = reported = 0
    for number, group in enumerate(groups):
        names = [name(path) for path in group]
        for n in names:
            group_of[n] = number
        for a, b in itertools.combinations(names, 2):
            reported += 1
            correct += truth[a]["family"] == truth[b]["family"]
    bases = {t["family"]: n for n, t in truth.items() if t["kind"] == "base"}
    recall = {}
    for kinds, label in ((WHOLE, "whole"), (CUT_OR_TURNED, "cut or turned")):
        variants = [n for n, t in truth.items() if t["kind"] in kinds]
        found = sum(1 for n in variants
                    if n in group_of and group_of.get(bases[truth[n]["family"]]) == group_of[n])
        recall[label] = (found, len(variants))
    missed_by_kind = {}
    for n, t in truth.items():
        if t["kind"] in WHOLE | CUT_OR_TURNED:
            if not (n in group_of and group_of.get(bases[t["family"]]) == group_of[n]):
                missed_by_kind[t["kind"]] = missed_by_kind.get(t["kind"], 0) + 1
    return {"pairs": reported, "correct": correct,
            "precision": correct / reported if reported else 0.0,
            "recall": recall, "missed": missed_by_kind}


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def processor_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, env=None, cold=False, processor=None):
    """Wall seconds of one run; its processor seconds (user and system, all its processes)
    are appended to `processor` when given. Processor time is what a shared machine changes
    least: it does not count time spent waiting for a core, or stopped."""
    if cold:
        drop_caches()
    before = processor_seconds()
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    wall = time.monotonic() - start
    if processor is not None:
        processor.append(processor_seconds() - before)
    return wall


def median_time(command, runs, cold=False, env=None, processor=None):
    if not cold:
        timed(command, env)  # warm-up
    return statistics.median(timed(command, env, cold, processor) for _ in range(runs))


def count_pictures(folder):
    return sum(1 for _, _, files in os.walk(folder) for f in files
               if f.lower().endswith((".jpg", ".jpeg", ".png", ".webp", ".heic", ".tif", ".gif", ".bmp")))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--twinfind", required=True)
    parser.add_argument("--labelled")
    parser.add_argument("--speed")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cold-runs", type=int, default=1)
    parser.add_argument("--peer-runs", type=int, default=1, help="warm and cold runs of the peers")
    args = parser.parse_args()
    twinfind = os.path.abspath(args.twinfind)

    if args.labelled:
        truth = json.load(open(os.path.join(args.labelled, "truth.json")))
        print(f"## Labelled set: {args.labelled} ({len(truth)} pictures)")
        print("| tool | pairs reported | pairwise precision | recall: resize, quality, format, brightness, overlay | recall: crops, turns, mirror, EXIF turn | missed |")
        print("|---|---:|---:|---:|---:|---|")
        runs = [("twinfind --pictures (normal)", lambda: twinfind_groups(twinfind, args.labelled)),
                ("twinfind --pictures --similarity=strict",
                 lambda: twinfind_groups(twinfind, args.labelled, ["--similarity=strict"])),
                ("twinfind --pictures --similarity=loose",
                 lambda: twinfind_groups(twinfind, args.labelled, ["--similarity=loose"])),
                ("findimagedupes -R", lambda: findimagedupes_groups(args.labelled)),
                ("dupeGuru picture mode", lambda: dupeguru_groups(args.labelled))]
        for label, run in runs:
            s = score(run(), truth)
            whole, turned = s["recall"]["whole"], s["recall"]["cut or turned"]
            missed = ", ".join(f"{k} {v}" for k, v in sorted(s["missed"].items()))
            print(f"| {label} | {s['pairs']} | {s['precision']:.3f} | {whole[0] / whole[1]:.3f} ({whole[0]}/{whole[1]}) "
                  f"| {turned[0] / turned[1]:.3f} ({turned[0]}/{turned[1]}) | {missed} |", flush=True)

    if args.speed:
        count = count_pictures(args.speed)
        print(f"\n## Speed: {args.speed} ({count} pictures)")
        print("| tool | warm: wall (pictures/s) | cold: wall (pictures/s) | processor time, warm (pictures a processor second) |")
        print("|---|---:|---:|---:|")
        commands = [("twinfind --pictures", [twinfind, "--pictures", "-0", args.speed], args.runs, args.cold_runs),
                    ("findimagedupes -R", ["findimagedupes", "-R", args.speed], args.peer_runs, args.peer_runs),
                    ("dupeGuru picture mode", ["/usr/bin/python3", os.path.join(HERE, "dupeguru_pictures.py"), args.speed],
                     args.peer_runs, args.peer_runs)]
        for label, command, warm_runs, cold_runs in commands:
            processor = []
            warm = median_time(command, warm_runs, processor=processor)
            cold = median_time(command, cold_runs, cold=True)
            cpu = statistics.median(processor)
            print(f"| {label} | {warm:.1f} s ({count / warm:.1f}) | {cold:.1f} s ({count / cold:.1f}) "
                  f"| {cpu:.1f} s ({count / cpu:.1f}) |", flush=True)

        with tempfile.TemporaryDirectory() as cache_home:
            env = dict(os.environ, XDG_CACHE_HOME=cache_home)
            timed([twinfind, "--pictures", "--cache", "-0", args.speed], env)  # fills the cache
            second = median_time([twinfind, "--pictures", "--cache", "-0", args.speed], args.runs, env=env)
            walk = median_time([twinfind, "--sizes", "-0", args.speed], args.runs)
        print(f"\nSecond search with --cache: {second:.2f} s; --sizes walk of the same folder: {walk:.2f} s "
              f"(ratio {second / walk:.2f})")


if __name__ == "__main__":
    sys.exit(main())
