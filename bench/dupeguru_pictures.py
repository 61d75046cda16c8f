#!/usr/bin/python3
"""dupeGuru's picture mode without its window: the scanner of the Debian package's dupeGuru
(its own code, as its application runs it) over one folder, at the application's defaults
(filter hardness 95, pictures of different dimensions not matched, a fresh picture cache in a
scratch folder), printing each group as a JSON array of paths, one group a line.

    /usr/bin/python3 bench/dupeguru_pictures.py FOLDER [--hardness=95] [--match-scaled]
"""
import json
import logging
import os
import sys
import tempfile
from pathlib import Path

sys.path[:0] = ["/usr/share/dupeguru", "/usr/lib/dupeguru"]
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from PyQt5.QtWidgets import QApplication  # noqa: E402

from core.directories import Directories  # noqa: E402
from core.pe.scanner import ScannerPE  # noqa: E402
from core.scanner import ScanType  # noqa: E402
from qt.pe.photo import File  # noqa: E402

logging.getLogger().setLevel(logging.ERROR)  # its file digest cache is not set up here


def main():
    folder = sys.argv[1]
    hardness = 95
    match_scaled = False
    for argument in sys.argv[2:]:
        if argument.startswith("--hardness="):
            hardness = int(argument.split("=", 1)[1])
        elif argument == "--match-scaled":
            match_scaled = True
    QApplication([])  # the image reader plugins
    directories = Directories()
    directories.add_path(Path(folder))
    files = list(directories.get_files(fileclasses=[File]))
    scanner = ScannerPE()
    scanner.scan_type = ScanType.FUZZYBLOCK
    scanner.min_match_percentage = hardness
    scanner.match_scaled = match_scaled
    with tempfile.TemporaryDirectory() as scratch:
        scanner.cache_path = os.path.join(scratch, "cached_pictures.db")
        groups = scanner.get_dupe_groups(files)
    for group in groups:
        print(json.dumps([str(member.path) for member in group]))
    print(f"dupeguru: {len(files)} pictures, {len(groups)} groups", file=sys.stderr)


if __name__ == "__main__":
    main()
