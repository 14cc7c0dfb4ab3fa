#!/usr/bin/env python3
"""Refuses an include or import that runs up the layers or in a circle (docs/architecture.md).

  scripts/check_layers.py native [checkout]   the folders of src/ and their #includes
  scripts/check_layers.py ui [checkout]       the folders of ui/src/ and their imports

Each side's folders are listed bottom first; a file may use its own folder and
the folders listed before it, never one listed after it, so no two folders can
use each other. A folder missing from its list is refused too: a new folder
takes its place in the list (and in docs/architecture.md) when it is made.
Each listed folder holds a README.md saying what it holds; one without it is
refused. Inside a folder, files that use each other in a circle are refused as well.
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

# ui/src/: bottom first. The files at the top of ui/src (App.tsx, main.tsx) are
# the last layer; test/ is what tests share, and only tests (*.test.ts[x], the
# testing/ folders and test/ itself) may use it; they may use every layer.
UI_ROOT = "(ui/src)"
UI_TESTS = "test"
UI_LAYERS = [
    "foundation",   # the native bridge, data, stores, the frame
    "markdown",     # the one renderer of rich text
    "model",        # the one way to ask a language model
    "knowledge",    # the rules the reading pipeline and the assistant share
    "ownModelCheck",  # the check of the user's own model server, a sample reading among it
    "activity",
    "workflow",
    "graph",
    "renderCheck",
    "sync",
    "invitations",
    "versions",
    "explorer",
    "assistant",    # the assistant's turns, tools and cases
    "quality",
    "views",        # what the user sees
    UI_ROOT,
    UI_TESTS,
]

# Uses that still run up, as (file, layer) each with why it is left; an entry
# that no longer runs up is refused too, so the lists only shrink.
UI_KNOWN_UPWARD = set()
NATIVE_KNOWN_UPWARD = set()

NATIVE_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# import … from "x", export … from "x", import "x", import("x"), vi.mock("x")
UI_IMPORT = re.compile(r'''(?:\bfrom\s+|\bimport\s*\(?\s*|\bvi\.mock\(\s*)["']([^"']+)["']''')
NATIVE_SUFFIXES = (".h", ".cpp", ".hpp", ".inc")
UI_SUFFIXES = (".ts", ".tsx")


def source_files(root, suffixes):
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(folder, name)


def native_uses(root, path, line):
    """The files of src/ a line includes, as paths under root."""
    match = NATIVE_INCLUDE.match(line)
    if not match or "/" not in match.group(1):
        return []
    return [match.group(1)]


def ui_uses(root, path, line):
    """The files of ui/src/ a line imports, as paths under root (packages left out)."""
    # Comments that show an example import are not imports.
    if line.lstrip().startswith(("//", "*", "/*")):
        return []
    found = []
    for spec in UI_IMPORT.findall(line):
        if not spec.startswith("."):
            continue
        target = os.path.normpath(os.path.join(os.path.dirname(path), spec))
        for candidate in (target, target + ".ts", target + ".tsx", os.path.join(target, "index.ts"),
                          os.path.join(target, "index.tsx")):
            if os.path.isfile(candidate):
                target = candidate
                break
        relative = os.path.relpath(target, root)
        if not relative.startswith(".."):
            found.append(relative)
    return found


def native_layer(relative):
    return relative.split("/")[0] if "/" in relative else None


def ui_layer(relative):
    if "/" not in relative:
        return UI_ROOT
    return relative.split("/")[0]


def is_ui_test(relative):
    """A test, or what tests share: test/ and the testing/ folders beside the code they try."""
    parts = relative.split("/")
    return ".test." in parts[-1] or parts[0] == UI_TESTS or "testing" in parts[:-1]


def circles(graph):
    """The strongly connected sets of more than one file (Tarjan, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    found.append(sorted(members))
    return found


def check(root, side, known_upward=None):
    """The refused lines of one side; the known exceptions are the lists above unless given."""
    native = side == "native"
    layers = NATIVE_LAYERS if native else UI_LAYERS
    suffixes = NATIVE_SUFFIXES if native else UI_SUFFIXES
    uses_of = native_uses if native else ui_uses
    layer_of = native_layer if native else ui_layer
    if known_upward is None:
        known_upward = NATIVE_KNOWN_UPWARD if native else UI_KNOWN_UPWARD
    known_upward = set(known_upward)
    rank = {name: i for i, name in enumerate(layers)}
    refused = []
    graph = {}
    folders = set()
    for path in source_files(root, suffixes):
        relative = os.path.relpath(path, root)
        own = layer_of(relative)
        if own is None:
            continue
        if own not in rank:
            refused.append(f"{path}: the folder {own}/ has no place in the layers of {sys.argv[0]}")
            continue
        if own != UI_ROOT:
            folders.add(own)
        testing = not native and is_ui_test(relative)
        graph.setdefault(relative, set())
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                for used in uses_of(root, path, line):
                    target = layer_of(used)
                    if target is None or target != UI_ROOT and not os.path.exists(os.path.join(root, target)):
                        continue  # a system or third-party header that happens to hold a slash
                    if os.path.isfile(os.path.join(root, used)):
                        graph[relative].add(used)
                    if target == own:
                        continue
                    if target not in rank:
                        refused.append(f"{path}:{number}: {target}/ has no place in the layers")
                    elif testing:
                        continue  # tests stand above every layer
                    elif target == UI_TESTS and not native:
                        refused.append(f"{path}:{number}: only tests may use {UI_TESTS}/: {line.strip()}")
                    elif rank[target] > rank[own]:
                        if (relative, target) in known_upward:
                            known_upward.discard((relative, target))
                            continue
                        refused.append(f"{path}:{number}: {own}/ may not use {target}/, a layer above it: {line.strip()}")
    for own in sorted(folders):
        if not os.path.isfile(os.path.join(root, own, "README.md")):
            refused.append(f"{os.path.join(root, own)}/: the folder {own}/ has no README.md saying what it holds")
    for relative, target in sorted(known_upward):
        refused.append(f"{relative}: no longer uses {target}/; take it off the known exceptions of {sys.argv[0]}")
    for members in circles(graph):
        refused.append(f"{os.path.join(root, members[0])}: {len(members)} files use each other in a circle: "
                       + ", ".join(members))
    return refused


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("native", "ui"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checkout = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.join(checkout, "src") if sys.argv[1] == "native" else os.path.join(checkout, "ui", "src")
    refused = check(root, sys.argv[1])
    for line in refused:
        print(line)
    if refused:
        print(f"{len(refused)} refused: uses that run up the layers or in a circle, or a folder without its README.md"
              " (docs/architecture.md, \"Layers\")",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
