#!/usr/bin/env python3
"""Checks the include graph of src/ against the layers Dexorin is built in.

Every quoted include names a header by its path below src/ ("core/catalog/Catalog.h",
"platform/Volumes.h", "gui/models/CatalogTreeModel.h"), so each header has exactly one name.
A module is a folder below src/ (core/catalog/crypto counts as core/catalog, everything below
gui/ as gui). A module may include its own headers and those of the modules ALLOWED lists for
it; nothing in core/ or platform/ includes Qt. Exit status 1 and one line per fault otherwise.

    scripts/check-includes.py [SOURCE_ROOT]
"""
import os
import re
import sys

CORE_BASE = {"core/util"}
ALLOWED = {
    "core/util": set(),
    "core/catalog": CORE_BASE,
    "core/scan": CORE_BASE | {"core/catalog", "platform"},
    "core/scan/info": CORE_BASE | {"core/catalog", "core/scan"},
    "core/scan/archive": CORE_BASE | {"core/catalog", "core/scan"},
    "core/scan/media": CORE_BASE | {"core/catalog", "core/scan", "core/scan/info"},
    "core/scan/pipeline": CORE_BASE
    | {"core/catalog", "core/scan", "core/scan/info", "core/scan/archive", "platform"},
    "core/settings": CORE_BASE | {"core/catalog", "core/scan", "platform"},
    "core/browse/list": CORE_BASE | {"core/catalog", "core/settings"},
    "core/search": CORE_BASE | {"core/catalog", "core/settings", "core/browse/list"},
    "core/browse": CORE_BASE
    | {"core/catalog", "core/scan", "core/search", "core/browse/list", "core/settings", "platform"},
    "core/report": CORE_BASE | {"core/catalog", "core/settings", "core/search", "core/browse/list"},
    "core/document": CORE_BASE
    | {"core/catalog", "core/scan", "core/scan/info", "core/scan/pipeline", "core/settings",
       "core/search", "core/browse", "core/browse/list", "platform"},
    "core/library": CORE_BASE | {"core/catalog", "core/search"},
    "platform": CORE_BASE,
    "platform/linux": CORE_BASE | {"platform"},
    # The programs: they create the system's services, so they may name the Linux layer.
    "cli": {"core/*", "platform", "platform/linux"},
    "gui": {"core/*", "platform", "platform/linux"},
}
QT_FREE = ("core/", "platform")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def module_of(path):
    folder = os.path.dirname(path)
    if folder.startswith("gui"):
        return "gui"
    if folder.startswith("core/catalog"):
        return "core/catalog"
    return folder


def allowed(source, target):
    if source == target:
        return True
    for entry in ALLOWED.get(source, ()):
        if entry == target or (entry.endswith("/*") and target.startswith(entry[:-1])):
            return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(root, "src")
    faults = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            source = module_of(path)
            if source not in ALLOWED:
                faults.append(f"src/{path}: module '{source}' is not in the table of layers")
                continue
            with open(os.path.join(src, path), encoding="utf-8") as text:
                includes = INCLUDE.findall(text.read())
            for kind, header in includes:
                where = f"src/{path}: #include {'<' if kind == '<' else chr(34)}{header}"
                if kind == "<":
                    if path.startswith(QT_FREE) and re.match(r"Q[A-Za-z]", header):
                        faults.append(f"{where}>: Qt is not used below gui/")
                    continue
                if header.startswith("ui_"):
                    continue
                if not os.path.isfile(os.path.join(src, header)):
                    faults.append(f'{where}": not a path below src/ (name headers from src/)')
                    continue
                target = module_of(header)
                if not allowed(source, target):
                    faults.append(f'{where}": {source} may not include {target}')
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross a layer boundary; the table is in {sys.argv[0]}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
