#!/usr/bin/env python3
"""scripts/check_layers.py on small trees: what it lets pass and what it refuses."""
import importlib.util
import os
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


def run(checkout, side):
    """The refusals of a small tree without the known exceptions of the real one, as one text."""
    root = os.path.join(checkout, "src") if side == "native" else os.path.join(checkout, "ui", "src")
    refused = check_layers.check(root, side, known_upward=set())
    return (1 if refused else 0), "\n".join(refused)


def write(root, files):
    """Writes the files, and a README.md in each top folder unless the case says it has none (None)."""
    tops = {path.split("/")[0] for path in files if "/" in path}
    for top in tops:
        files.setdefault(os.path.join(top, "README.md"), "# " + top + "\n")
    for path, text in files.items():
        if text is None:
            continue
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def assert_cases(test, cases):
    """Each case's tree gives its exit code and holds its refusal lines."""
    for name, files, code, lines in cases:
        with test.subTest(name):
            got_code, out = test.check(files)
            test.assertEqual(got_code, code, out)
            for line in lines:
                test.assertIn(line, out)


class NativeLayers(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as checkout:
            write(os.path.join(checkout, "src"), dict(files))
            return run(checkout, "native")

    def test_cases(self):
        cases = [
            ("a downward include", {"core/a.h": "", "sync/b.cpp": '#include "core/a.h"\n'}, 0, []),
            ("a system header", {"core/a.h": "#include <fmt/format.h>\n#include \"sqlite3.h\"\n"}, 0, []),
            ("an upward include", {"core/a.h": '#include "sync/b.h"\n', "sync/b.h": ""}, 1,
             ["core/a.h:1: core/ may not use sync/"]),
            ("a folder with no place", {"gadgets/a.cpp": '#include "core/a.h"\n', "core/a.h": ""}, 1,
             ["the folder gadgets/ has no place"]),
            ("a circle inside a folder", {"sync/a.h": '#include "sync/b.h"\n', "sync/b.h": '#include "sync/a.h"\n'},
             1, ["2 files use each other in a circle: sync/a.h, sync/b.h"]),
            ("a folder without its README", {"core/a.h": "", "sync/b.cpp": "", "sync/README.md": None}, 1,
             ["the folder sync/ has no README.md saying what it holds"]),
        ]
        assert_cases(self, cases)


class UiLayers(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as checkout:
            write(os.path.join(checkout, "ui", "src"), dict(files))
            return run(checkout, "ui")

    def test_cases(self):
        cases = [
            ("a downward import", {"foundation/a.ts": "", "views/b.tsx": 'import { a } from "../foundation/a";\n'},
             0, []),
            ("a package and a commented example", {"foundation/a.ts": 'import React from "react";\n// import { v } from "../views/v";\n',
                                                   "views/v.ts": ""}, 0, []),
            ("an upward import", {"foundation/a.ts": 'export { v } from "../views/v";\n', "views/v.ts": ""}, 1,
             ["foundation/ may not use views/"]),
            ("the top files from below", {"foundation/boot.tsx": 'import { App } from "../App";\n', "App.tsx": ""}, 1,
             ["foundation/ may not use (ui/src)/"]),
            ("test support outside tests", {"foundation/a.ts": 'import { f } from "../test/fixtures";\n',
                                            "test/fixtures.ts": ""}, 1, ["only tests may use test/"]),
            ("a test using every layer", {"foundation/a.test.ts": 'import { f } from "../test/fixtures";\nimport { v } from "../views/v";\n',
                                          "foundation/testing/bench.ts": 'import { f } from "../../test/fixtures";\n',
                                          "test/fixtures.ts": "", "views/v.ts": ""}, 0, []),
            ("a circle of files", {"foundation/a.ts": 'import { b } from "./b";\n',
                                   "foundation/b.ts": 'import type { A } from "./a";\n'}, 1,
             ["2 files use each other in a circle: foundation/a.ts, foundation/b.ts"]),
            ("a folder without its README", {"views/v.ts": "", "views/README.md": None}, 1,
             ["the folder views/ has no README.md saying what it holds"]),
            ("the top files need no README", {"App.tsx": "", "main.tsx": ""}, 0, []),
        ]
        assert_cases(self, cases)

    def test_known_exceptions_pass_and_one_that_no_longer_holds_is_refused(self):
        with tempfile.TemporaryDirectory() as checkout:
            root = os.path.join(checkout, "ui", "src")
            write(root, {"model/read.ts": 'import { r } from "../knowledge/r";\n', "knowledge/r.ts": "",
                         "views/v.ts": ""})
            upward = {("model/read.ts", "knowledge")}
            self.assertEqual(check_layers.check(root, "ui", known_upward=upward), [])
            stale = upward | {("model/read.ts", "views")}
            refused = check_layers.check(root, "ui", known_upward=stale)
        self.assertEqual(len(refused), 1, refused)
        self.assertIn("no longer uses views/", refused[0])


if __name__ == "__main__":
    unittest.main()
