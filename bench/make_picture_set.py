#!/usr/bin/env python3
"""Makes the labelled set of similar pictures from the photographs in Debian's wallpaper packages.

Each base picture (one per plasma-workspace-wallpapers theme, its largest size, made at most
3200 pixels wide) gets variants of every kind below; the dark versions of the themes that have
one and the light and dark pairs of gnome-backgrounds are distractors: different pictures, some
of one series. truth.json beside the pictures names each file's family and kind.

    python3 bench/make_picture_set.py OUT            (needs libvips-tools, imagemagick, jpegtran)
    python3 bench/make_picture_set.py OUT --photos 2000               (the speed set)

The speed set: N photographs of 2 to 24 megapixels (seeded): one in 25 a crop of a base at
a random size and JPEG quality, the others cut out of those without encoding again.
"""
import argparse
import json
import os
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

WALLPAPERS = "/usr/share/wallpapers"
GNOME = "/usr/share/backgrounds/gnome"


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def size_of(path):
    out = subprocess.run(["vipsheader", "-f", "width", path], check=True, capture_output=True, text=True)
    width = int(out.stdout)
    out = subprocess.run(["vipsheader", "-f", "height", path], check=True, capture_output=True, text=True)
    return width, int(out.stdout)


def largest(folder):
    best, best_pixels = None, 0
    for name in os.listdir(folder):
        stem = name.rsplit(".", 1)[0]
        try:
            w, h = (int(v) for v in stem.split("x"))
        except ValueError:
            continue
        if w * h > best_pixels:
            best, best_pixels = os.path.join(folder, name), w * h
    return best


def bases_and_distractors():
    bases, distractors = [], []
    for theme in sorted(os.listdir(WALLPAPERS)):
        images = os.path.join(WALLPAPERS, theme, "contents", "images")
        if os.path.isdir(images):
            bases.append((theme, largest(images)))
        dark = os.path.join(WALLPAPERS, theme, "contents", "images_dark")
        if os.path.isdir(dark):
            distractors.append((theme + "-dark", largest(dark)))
    if os.path.isdir(GNOME):
        for name in sorted(os.listdir(GNOME)):
            if name.endswith((".webp", ".jpg", ".png")):
                distractors.append(("gnome-" + name.rsplit(".", 1)[0], os.path.join(GNOME, name)))
    return bases, distractors


# kind: (file suffix, how it is made from base.jpg)
def variants(base, out, stem):
    w, h = size_of(base)
    made = {}

    def path(kind, ext):
        p = os.path.join(out, f"{stem}-{kind}.{ext}")
        made[kind] = p
        return p

    run("vips", "resize", base, path("resize50", "jpg") + "[Q=85]", "0.5")
    run("vips", "resize", base, path("resize25", "jpg") + "[Q=85]", "0.25")
    run("vips", "copy", base, path("quality60", "jpg") + "[Q=60]")
    run("vips", "copy", base, path("png", "png"))
    run("vips", "copy", base, path("webp", "webp") + "[Q=80]")
    run("vips", "heifsave", base, path("heic", "heic"), "--Q", "60")
    for share, kind in ((0.02, "crop2"), (0.05, "crop5")):
        dx, dy = round(w * share), round(h * share)
        run("vips", "crop", base, path(kind, "jpg") + "[Q=90]", str(dx), str(dy), str(w - 2 * dx), str(h - 2 * dy))
    run("vips", "linear", base, path("brighter10", "jpg") + "[Q=90]", "1.1", "0")
    run("vips", "linear", base, path("darker10", "jpg") + "[Q=90]", "0.9", "0")
    point = max(12, h // 25)
    run("convert", base, "-font", "DejaVu-Sans", "-fill", "white", "-stroke", "black", "-pointsize", str(point),
        "-gravity", "southeast", "-annotate", "+20+20", "(c) 2024 Holiday", "-quality", "90",
        path("overlay", "jpg"))
    run("vips", "rot", base, path("rotate90", "jpg") + "[Q=90]", "d90")
    run("vips", "rot", base, path("rotate180", "jpg") + "[Q=90]", "d180")
    run("vips", "flip", base, path("mirror", "jpg") + "[Q=90]", "horizontal")
    # Stored turned a quarter to the left, with the EXIF orientation that turns it back.
    run("convert", base, "-rotate", "270", "-orient", "RightTop", "-quality", "90", path("exifrotated", "jpg"))
    return made


def make_labelled(out):
    os.makedirs(out, exist_ok=True)
    bases, distractors = bases_and_distractors()
    truth = {}

    def make_base(item):
        theme, source = item
        stem = theme.lower()
        base = os.path.join(out, f"{stem}-base.jpg")
        run("vips", "thumbnail", source, base + "[Q=92]", "3200", "--size", "down")
        files = {"base": base}
        files.update(variants(base, out, stem))
        return theme, files

    def make_distractor(item):
        name, source = item
        path = os.path.join(out, f"{name.lower()}-other.jpg")
        run("vips", "thumbnail", source, path + "[Q=90]", "3200", "--size", "down")
        return name, path

    with ThreadPoolExecutor(max_workers=2) as pool:
        for theme, files in pool.map(make_base, bases):
            for kind, path in files.items():
                truth[os.path.basename(path)] = {"family": theme, "kind": kind}
        for name, path in pool.map(make_distractor, distractors):
            truth[os.path.basename(path)] = {"family": name, "kind": "distractor"}
    with open(os.path.join(out, "truth.json"), "w") as f:
        json.dump(truth, f, indent=1, sort_keys=True)
    print(f"{len(bases)} bases, {len(distractors)} distractors, {len(truth)} files in {out}")


def make_speed(out, photos, seed):
    """One in 25 photographs is encoded anew (a random crop of a base at a random size and
    quality); the others are cut out of those losslessly with jpegtran, at least 2 megapixels
    each, some turned or mirrored: different files, made without encoding again."""
    os.makedirs(out, exist_ok=True)
    bases, distractors = bases_and_distractors()
    sources = [s for _, s in bases + distractors]
    rng = random.Random(seed)
    encoded = max(1, photos // 25)
    jobs = []
    for k in range(encoded):
        jobs.append((k, rng.choice(sources), rng.uniform(2, 24), rng.uniform(0.6, 1.0),
                     rng.choice([75, 85, 92]), rng.random(), rng.random()))

    def make(job):
        k, source, megapixels, crop, quality, fx, fy = job
        path = os.path.join(out, f"photo{k:05d}.jpg")
        if os.path.exists(path):
            return
        w, h = size_of(source)
        cw, ch = max(64, int(w * crop)), max(64, int(h * crop))
        x, y = int((w - cw) * fx), int((h - ch) * fy)
        scale = (megapixels * 1e6 / (cw * ch)) ** 0.5
        tmp = path + ".v"
        run("vips", "crop", source, tmp, str(x), str(y), str(cw), str(ch))
        run("vips", "resize", tmp, path + f"[Q={quality},strip]", f"{scale:.4f}")
        os.unlink(tmp)

    with ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(make, jobs))
    sizes = {k: size_of(os.path.join(out, f"photo{k:05d}.jpg")) for k in range(encoded)}
    for k in range(encoded, photos):
        path = os.path.join(out, f"photo{k:05d}.jpg")
        if os.path.exists(path):
            continue
        base = rng.randrange(encoded)
        w, h = sizes[base]
        # At least 2 megapixels and half of each side.
        share = rng.uniform(max(0.5, (2e6 / (w * h)) ** 0.5), 1.0) if w * h > 2e6 else 1.0
        cw, ch = int(w * share), int(h * share)
        x, y = rng.randrange(w - cw + 1), rng.randrange(h - ch + 1)
        turn = rng.choice([[], [], ["-rotate", "90"], ["-rotate", "180"], ["-flip", "horizontal"]])
        cut = path + ".cut" if turn else path
        run("jpegtran", "-copy", "none", "-crop", f"{cw}x{ch}+{x}+{y}",
            "-outfile", cut, os.path.join(out, f"photo{base:05d}.jpg"))
        if turn:
            run("jpegtran", "-copy", "none", *turn, "-outfile", path, cut)
            os.unlink(cut)
    print(f"{photos} photographs ({encoded} encoded, the others cut from them) in {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--photos", type=int, default=0, help="make the speed set of this many photographs")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.photos:
        make_speed(args.out, args.photos, args.seed)
    else:
        make_labelled(args.out)


if __name__ == "__main__":
    sys.exit(main())
