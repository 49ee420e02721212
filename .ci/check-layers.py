#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Layers, low to high: platform <- data <- services <- ui <- app. Within platform, the widget-free
parts (src/platform, src/platform/report) include nothing from platform/gui or platform/report/gui;
neither does the data layer, which links no widgets.

Tests: tests/<layer>/ may include its own layer and those below (tests/platform and tests/report are
widget-free platform, tests/platformgui and tests/reportgui platform with widgets). tests/support is
data level; one of its headers counts at the level of what it includes. bench/ may include anything
below app: the benchmarks time the real page code.

Includes are resolved as the compiler does: next to the including file, then below src/, then in
tests/support/ (the test support library's folder). BuildInfo.h is made from src/ui/BuildInfo.h.in.
Includes that name no file of the tree (Qt, the system, moc output) are not ours and are skipped.

Usage: .ci/check-layers.py [ROOT]
"""

import functools
import re
import sys
from pathlib import Path

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent).resolve()
SRC = ROOT / "src"
SUPPORT = ROOT / "tests" / "support"

RANK = {"platform": 0, "data": 1, "services": 2, "ui": 3, "app": 4}
NAME = {rank: name for name, rank in RANK.items()}

# Folder (relative to the root) -> (layer, widgets allowed). The longest matching folder wins.
FOLDERS = {
    "src/platform": ("platform", False),
    "src/platform/report": ("platform", False),
    "src/platform/gui": ("platform", True),
    "src/platform/report/gui": ("platform", True),
    "src/data": ("data", False),
    "src/services": ("services", True),
    "src/ui": ("ui", True),
    "src/ui/pages": ("ui", True),
    "src/app": ("app", True),
    "tests/platform": ("platform", False),
    "tests/report": ("platform", False),
    "tests/platformgui": ("platform", True),
    "tests/reportgui": ("platform", True),
    "tests/data": ("data", False),
    "tests/support": ("data", False),
    "tests/services": ("services", True),
    "tests/ui": ("ui", True),
    "bench": ("ui", True),
}
GUI_FOLDERS = ("src/platform/gui", "src/platform/report/gui")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def relative(path):
    return path.relative_to(ROOT).as_posix()


def folder_of(path):
    """The entry of FOLDERS that path lies in, or None."""
    folder = relative(path.parent)
    while folder and folder not in FOLDERS:
        folder = folder.rpartition("/")[0]
    return folder or None


def is_gui(path):
    rel = relative(path)
    return any(rel.startswith(folder + "/") for folder in GUI_FOLDERS)


def resolve(including, name, quoted):
    """The file of the tree that an include names, or None when it is not ours."""
    candidates = [including.parent / name] if quoted else []
    candidates += [SRC / name, SUPPORT / name]
    for candidate in candidates:
        if candidate.is_file():
            return candidate.resolve()
    generated = SRC / "ui" / (name + ".in")
    if name == "BuildInfo.h" and generated.is_file():
        return generated
    return None


def includes(path):
    """(line number, written name, resolved file) of each include of ours."""
    found = []
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            target = resolve(path, m.group(2), m.group(1) == '"')
            if target is not None and target != path:
                found.append((number, m.group(2), target))
    return found


@functools.lru_cache(maxsize=None)
def level(path, visiting=()):
    """(rank, needs widgets) of a file as an include target."""
    if path.parent == SUPPORT:
        # A support header is as high as what it brings in.
        rank, gui = RANK["platform"], False
        for _, _, target in includes(path):
            if target not in visiting and target != path:
                r, g = level(target, visiting + (path,))
                rank, gui = max(rank, r), gui or g
        return rank, gui
    folder = folder_of(path)
    if folder is None:
        return RANK["platform"], False
    return RANK[FOLDERS[folder][0]], is_gui(path)


def describe(rank, gui):
    return NAME[rank] + (" (widgets)" if gui else "")


def main():
    files = sorted(
        p
        for base in ("src", "tests", "bench")
        for p in (ROOT / base).rglob("*")
        if p.suffix in (".cpp", ".h") and p.is_file()
    )
    problems = 0
    for path in files:
        folder = folder_of(path)
        if folder is None:
            print(f"{relative(path)}: in no known layer folder; add it to {Path(__file__).name}")
            problems += 1
            continue
        layer, widgets = FOLDERS[folder]
        ceiling = RANK[layer]
        for number, name, target in includes(path):
            rank, gui = level(target)
            if rank > ceiling or (gui and not widgets):
                allowed = NAME[ceiling] + ("" if widgets else ", no widgets")
                print(
                    f"{relative(path)}:{number}: #include \"{name}\" is {describe(rank, gui)} "
                    f"({relative(target)}); {folder}/ may include up to {allowed}"
                )
                problems += 1
    if problems:
        print(f"layer check: {problems} include(s) of a higher layer")
        return 1
    print(f"layer check: {len(files)} files, no include of a higher layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
