#!/usr/bin/env python3
"""Refuses an include or import that runs up the layers (docs/architecture.md).

  scripts/check_layers.py native [checkout]   the folders of src/ and their #includes
  scripts/check_layers.py ui [checkout]       the folders of ui/src/ and their imports

Each side's folders are listed bottom first; a file may use its own folder and
the folders listed before it, never one listed after it, so no two folders can
use each other. A folder missing from its list is refused too: a new folder
takes its place in the list (and in docs/architecture.md) when it is made.
Prints each refused line as path:line and exits 1; exits 0 when all is in order.
"""
import os
import re
import sys

# src/: the core library's folders, then the shell and the program's entry.
NATIVE_LAYERS = [
    "core",           # errors, JSON, time, files, the database, the Core and its seams
    "platform",       # the Linux implementations of the core's seams
    "dispatch",       # what a command body sees of its call: context, decoder, records
    "imaging",
    "documents",
    "sync",           # the record sync engine
    "git_sync",       # the sync over git, its hosts and sign-ins
    "team",           # team spaces: people, invitations, leaving
    "versions",
    "ai",
    "workspace",
    "seed",
    "commands",       # the command bodies
    "command_table",  # the table of commands, the dispatcher, calls by name
    "desktop",        # the shell's rules, tested without a window
    "program",        # the program's core on this machine, every seam filled
    "shell",
    "app",
]

# ui/src/: bottom first, as the front end's layers of docs/architecture.md.
UI_LAYERS = [
    "foundation",
    "knowledge",
    "assistant",
    "views",
    "app",
]

NATIVE_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# import … from "x", export … from "x", import "x", import("x"), vi.mock("x")
UI_IMPORT = re.compile(r'''(?:\bfrom\s+|\bimport\s*\(?\s*|\bvi\.mock\(\s*)["']([^"']+)["']''')
NATIVE_SUFFIXES = (".h", ".cpp", ".hpp", ".inc")
UI_SUFFIXES = (".ts", ".tsx")


def source_files(root, suffixes):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(folder, name)


def native_targets(path, line):
    match = NATIVE_INCLUDE.match(line)
    return [match.group(1).split("/")[0]] if match and "/" in match.group(1) else []


def ui_targets(root, path, line):
    # Comments that show an example import are not imports.
    if line.lstrip().startswith(("//", "*", "/*")):
        return []
    found = []
    for spec in UI_IMPORT.findall(line):
        if not spec.startswith("."):
            continue  # a package
        target = os.path.normpath(os.path.join(os.path.dirname(path), spec))
        relative = os.path.relpath(target, root)
        if not relative.startswith(".."):
            found.append(relative.split(os.sep)[0])
    return found


def check(root, layers, suffixes, targets_of):
    rank = {name: i for i, name in enumerate(layers)}
    refused = []
    for path in source_files(root, suffixes):
        own = os.path.relpath(path, root).split(os.sep)[0]
        if own not in rank:
            if os.sep in os.path.relpath(path, root):
                refused.append(f"{path}: the folder {own}/ has no place in the layers of {sys.argv[0]}")
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                for target in targets_of(path, line):
                    if target == own or target not in rank and not os.path.isdir(os.path.join(root, target)):
                        continue
                    if target not in rank:
                        refused.append(f"{path}:{number}: {target}/ has no place in the layers")
                    elif rank[target] > rank[own]:
                        refused.append(f"{path}:{number}: {own}/ may not use {target}/, a layer above it: {line.strip()}")
    return refused


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("native", "ui"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checkout = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if sys.argv[1] == "native":
        root = os.path.join(checkout, "src")
        refused = check(root, NATIVE_LAYERS, NATIVE_SUFFIXES, native_targets)
    else:
        root = os.path.join(checkout, "ui", "src")
        refused = check(root, UI_LAYERS, UI_SUFFIXES, lambda path, line: ui_targets(root, path, line))
    for line in refused:
        print(line)
    if refused:
        print(f"{len(refused)} uses run up the layers (docs/architecture.md, \"Layers\")", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
