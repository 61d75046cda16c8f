#!/usr/bin/env python3
"""Makes a chain of nested folders with one file in each, deeper than any path a single system
call takes: every folder is made and entered relative to the one above it."""
import argparse
import os


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--levels", type=int, default=20_000)
    parser.add_argument("--name", default="d")
    args = parser.parse_args()

    os.makedirs(args.root, exist_ok=False)
    folder = os.open(args.root, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(args.levels):
        # Each level holds a file of the same few bytes: every one a copy of every other.
        file = os.open("f", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=folder)
        os.write(file, b"the same bytes at every level\n")
        os.close(file)
        os.mkdir(args.name, dir_fd=folder)
        child = os.open(args.name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
        os.close(folder)
        folder = child
    os.close(folder)
    print("made %d nested folders with a file each under %s" % (args.levels, args.root))


if __name__ == "__main__":
    main()
