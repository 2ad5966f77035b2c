#!/usr/bin/env python3
"""Fails when a source file reaches up the layers.

The layers, lowest first: platform -> core -> ui -> app, extensions, tools. A file may include
headers of its own layer or of a lower one, never of a higher one. Inside core/ the folders are
ordered as VF_SOURCE_FOLDERS in the top CMakeLists.txt lists them: a core folder includes only
its own headers and those of core folders listed before it. Qt belongs to ui/ and above: no file
in platform/ or core/ includes a Qt header, and no CMakeLists.txt there links Qt.

Tests under tests/<folder> are held to the rules of <folder>, and may also include tests/.

Usage: check-layers.py [REPOSITORY_ROOT]   (default: the repository holding this script)
Prints one line per fault and exits 1 when there is any.
"""

import pathlib
import re
import sys

LAYER_RANK = {"platform": 0, "core": 1, "ui": 2, "app": 3, "extensions": 3, "tools": 3}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's class headers (<QWidget>), its module folders (<QtCore/qobject.h>) and its lower-case
# headers (<qopengl.h>).
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9_]+|Qt[A-Za-z0-9]*/.*|q[a-z0-9_]+\.h)$")
QT_LINK = re.compile(r"\bQt[56]?::|find_package\s*\(\s*Qt", re.IGNORECASE)


def source_folders(root):
    text = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"set\s*\(\s*VF_SOURCE_FOLDERS\b(.*?)\)", text, re.DOTALL)
    if not match:
        raise SystemExit("check-layers: no VF_SOURCE_FOLDERS in CMakeLists.txt")
    body = re.sub(r"#.*", "", match.group(1))
    return body.split()


def owning_folder(path, folders):
    """The most specific listed folder holding `path` (a repository-relative POSIX path)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in LAYER_RANK else None


def include_fault(folder, included, folders, order):
    """Why `folder` may not include the repository header `included`, or None."""
    layer = layer_of(folder)
    target_layer = layer_of(included)
    if target_layer is None:
        return None
    if LAYER_RANK[target_layer] > LAYER_RANK[layer]:
        return f"{layer}/ includes the higher layer {target_layer}/"
    if layer == "core" and target_layer == "core":
        target = owning_folder(included, folders)
        if target is not None and order[target] > order[folder]:
            return f"{folder} includes {target}, which is listed after it"
    return None


def check_file(root, path, folder, folders, order):
    faults = []
    rel = path.relative_to(root).as_posix()
    below_ui = LAYER_RANK[layer_of(folder)] < LAYER_RANK["ui"]
    try:
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    except OSError as error:
        return [f"{rel}: cannot read: {error}"]
    for number, line in enumerate(lines, start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        bracket, name = match.groups()
        where = f"{rel}:{number}: #include {bracket}{name}{'>' if bracket == '<' else chr(34)}"
        if bracket == "<" and below_ui and QT_HEADER.match(name):
            faults.append(f"{where}: Qt header below ui/")
            continue
        # Quoted includes found next to the file are the file's own folder.
        if bracket == '"' and (path.parent / name).is_file():
            continue
        if not (root / name).is_file() or name.startswith("tests/"):
            continue
        reason = include_fault(folder, name, folders, order)
        if reason:
            faults.append(f"{where}: {reason}")
    return faults


def check_cmake(root, path, folder):
    if LAYER_RANK[layer_of(folder)] >= LAYER_RANK["ui"]:
        return []
    rel = path.relative_to(root).as_posix()
    text = path.read_text(encoding="utf-8", errors="replace")
    faults = []
    for number, line in enumerate(text.splitlines(), start=1):
        code = line.split("#", 1)[0]
        if QT_LINK.search(code):
            faults.append(f"{rel}:{number}: Qt used below ui/")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    root = root.resolve()
    folders = [f for f in source_folders(root) if layer_of(f) is not None]
    order = {folder: index for index, folder in enumerate(folders)}
    faults = []
    for top in ("platform", "core", "ui", "app", "extensions", "tools", "tests"):
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            subject = rel[len("tests/") :] if top == "tests" else rel
            folder = owning_folder(subject, folders)
            if folder is None:
                # A file outside every listed folder (tests/lsan.supp, tests/scripts/...) is
                # bound by no layer; a stray source folder is reported by the build itself.
                continue
            if path.name == "CMakeLists.txt":
                faults += check_cmake(root, path, folder)
            elif path.suffix in SOURCE_SUFFIXES:
                faults += check_file(root, path, folder, folders, order)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} layer fault(s)", file=sys.stderr)
        return 1
    print(f"check-layers: {len(folders)} folders, no layer faults")
    return 0


if __name__ == "__main__":
    sys.exit(main())
