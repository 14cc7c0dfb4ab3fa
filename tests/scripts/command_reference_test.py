#!/usr/bin/env python3
"""scripts/command_reference.py on a small table and its notes: what it lets
pass, what it refuses, and the page it makes."""
import importlib.util
import os
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "command_reference.py")

spec = importlib.util.spec_from_file_location("command_reference", SCRIPT)
command_reference = importlib.util.module_from_spec(spec)
spec.loader.exec_module(command_reference)

TEXT = {"kind": "text"}
COMMANDS = [
    {"name": "sync_history", "runs": "task", "keys": [{"name": "args", "optional": False, "type": {
        "kind": "record", "name": "HistoryArgs", "members": [
            {"name": "org_id", "optional": False, "type": TEXT},
            {"name": "limit", "optional": True, "type": {"kind": "integer", "name": "u32"}}]}}]},
    {"name": "data_dir", "runs": "dispatcher", "keys": []},
]
SOURCES = 'throw AppError::other("No one is signed in");\nfmt::format("Bundle not found: {}", path);'

HISTORY = """### sync_history
Lists a space's recent sync runs.

- `args.org_id`: the space.
- `args.limit` (default 10): how many.

Answer: a list.

Fails:
- "No one is signed in"

Session: context

Example:

    zeltctl <<'EOF'
    sync_history {"args":{"org_id":"org-1"}}
    EOF
"""
DATA_DIR = """### data_dir
Answers the data directory.

Example:

    zeltctl call data_dir
"""


def problems(notes, commands=COMMANDS):
    """The refusals of these notes against the small table, as one text."""
    _, entries, found = command_reference.parse_notes("# Commands\n\n## Core\n\n" + notes)
    return "\n".join(found + command_reference.check(commands, entries, SOURCES))


class Checks(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("entries for every command", HISTORY + DATA_DIR, []),
            ("a command without an entry", HISTORY, ["the command data_dir has no entry"]),
            ("an entry for no command", HISTORY + DATA_DIR + DATA_DIR.replace("data_dir", "data_dirs"),
             ["data_dirs: no command of the table has this name"]),
            ("a note on a key the decoder does not read", HISTORY.replace("args.limit", "args.count") + DATA_DIR,
             ["the note names `args.count`, which its decoder does not read"]),
            ("a default for a required key", HISTORY.replace("`args.org_id`:", "`args.org_id` (default x):")
             + DATA_DIR, ["`args.org_id` is required, so it has no default"]),
            ("an example with a key the decoder does not read",
             HISTORY.replace('{"org_id":"org-1"}', '{"org_id":"org-1","since":"x"}') + DATA_DIR,
             ["`args.since` is not read by the decoder of HistoryArgs"]),
            ("an example without a required member", HISTORY.replace('{"org_id":"org-1"}', "{}") + DATA_DIR,
             ["`args.org_id` is required"]),
            ("an example with a value of the wrong type",
             HISTORY.replace('{"org_id":"org-1"}', '["org-1",-1]') + DATA_DIR,
             ["`args.limit` should be a whole number (u32): -1"]),
            ("an example that never calls its command", HISTORY.replace("    sync_history", "    data_dir")
             + DATA_DIR, ["sync_history: the example never calls sync_history"]),
            ("a failure no source holds", HISTORY.replace("No one is signed in", "Nobody is here") + DATA_DIR,
             ['no source under src/ holds the failure "Nobody is here"']),
            ("a session of no kind", HISTORY.replace("Session: context", "Session: always") + DATA_DIR,
             ["Session is one of none, context, process"]),
        ]
        for name, notes, lines in cases:
            with self.subTest(name):
                out = problems(notes)
                if not lines:
                    self.assertEqual(out, "")
                for line in lines:
                    self.assertIn(line, out)

    def test_a_sentence_with_holes_is_found_by_its_pieces(self):
        self.assertTrue(command_reference.sentence_found("Bundle not found: {}", SOURCES))
        self.assertFalse(command_reference.sentence_found("Bundle lost: {}", SOURCES))


class Page(unittest.TestCase):
    def test_an_entry_has_its_keys_from_the_table_and_its_notes(self):
        preamble, entries, _ = command_reference.parse_notes("# Commands\n\nIntro.\n\n## Core\n\n" + HISTORY + DATA_DIR)
        page = command_reference.render(COMMANDS, preamble, entries)
        self.assertIn("| `args.limit` | whole number (u32) | optional, default 10 | how many. |", page)
        self.assertIn("| `args.org_id` | text | required | the space. |", page)
        self.assertIn("Keys: none (any members of the payload are ignored).", page)
        self.assertIn("**Runs** in the dispatcher", page)
        self.assertIn("- The signed-in person, which `git_sync_set_context` sets: [sync_history](#sync_history).",
                      page)
        self.assertIn("| [data_dir](#data_dir) | Answers the data directory. |", page)


if __name__ == "__main__":
    unittest.main()
