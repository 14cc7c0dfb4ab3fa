#!/usr/bin/env python3
"""Makes docs/commands.md, the reference of every command, from two sources:

- the command table as zeltctl tells it (`zeltctl commands --json`): each
  command's argument keys with the types their decoders read, record members
  in order, which of them are optional;
- the notes written beside the table (src/command_table/reference_notes.md):
  what each command does, what its keys mean and their defaults, its answer,
  its failure sentences, whether it needs a session, and an example.

    scripts/command_reference.py [--zeltctl build/zeltctl]           writes docs/commands.md
    scripts/command_reference.py --check [--zeltctl build/zeltctl]   changes nothing

Both refuse, with one line each: a command of the table without an entry, an
entry for no command, a note on a key its decoder does not read, an example
whose payload names such a key, lacks a required one or has a value of the
wrong type, and a failure sentence that no source under src/ holds. --check
also fails when docs/commands.md is not the page this script makes.
"""
import argparse
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.dirname(HERE)
NOTES = os.path.join("src", "command_table", "reference_notes.md")
PAGE = os.path.join("docs", "commands.md")
SESSION_KINDS = ("none", "context", "process")


# ---- the table, as zeltctl tells it ----

def load_commands(zeltctl):
    out = subprocess.run([zeltctl, "commands", "--json"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def key_paths(command):
    """Every path a note may name, with its type and whether it may be left out:
    `args`, `args.org_id`, `args.statements[].sql`, `job`."""
    paths = {}

    def walk(path, type_, optional):
        paths[path] = (type_, optional)
        if type_["kind"] == "record":
            for member in type_["members"]:
                walk(f"{path}.{member['name']}", member["type"], member["optional"])
        elif type_["kind"] == "list" and type_["of"]["kind"] == "record":
            for member in type_["of"]["members"]:
                walk(f"{path}[].{member['name']}", member["type"], member["optional"])

    for key in command["keys"]:
        walk(key["name"], key["type"], key["optional"])
    return paths


# ---- the notes ----

class Entry:
    def __init__(self, name, area, line):
        self.name = name
        self.area = area
        self.line = line
        self.summary = ""
        self.description = []  # paragraphs after the summary
        self.key_notes = {}    # path -> (default or None, text)
        self.answer = ""
        self.fails = []        # (sentence, explanation)
        self.session = ("none", "")
        self.examples = []     # lines of the example block


def blocks_of(lines):
    """Paragraphs as (first line number, lines), split at blank lines."""
    block, start = [], None
    for number, line in lines:
        if line.strip():
            if not block:
                start = number
            block.append(line)
        elif block:
            yield start, block
            block = []
    if block:
        yield start, block


def joined(lines):
    return " ".join(line.strip() for line in lines)


def bullets_of(lines):
    """A block's "- " items, each with its continuation lines."""
    items = []
    for line in lines:
        if line.startswith("- "):
            items.append(line[2:].strip())
        elif items:
            items[-1] += " " + line.strip()
    return items


KEY_NOTE = re.compile(r"^`([^`]+)`(?: \(default ([^)]*)\))?: (.*)$")
FAILURE = re.compile(r'^"(.*?)"(?: — (.*))?$')


def parse_notes(text):
    """The page's preamble (title and introduction) and the entries by area."""
    preamble, entries, problems = [], [], []
    area, entry_lines = None, None
    numbered = list(enumerate(text.split("\n"), start=1))
    numbered = drop_comment(numbered)

    def finish():
        if entry_lines is not None:
            entries.append(read_entry(entry_lines, problems))

    for number, line in numbered:
        if line.startswith("## "):
            finish()
            entry_lines = None
            area = line[3:].strip()
        elif line.startswith("### "):
            finish()
            entry_lines = (Entry(line[4:].strip(), area, number), [])
        elif entry_lines is not None:
            entry_lines[1].append((number, line))
        elif area is None:
            preamble.append(line)
    finish()
    return "\n".join(preamble).strip("\n"), entries, problems


def drop_comment(numbered):
    """The notes open with an HTML comment about themselves, which the page leaves out."""
    out, inside = [], False
    for number, line in numbered:
        if line.startswith("<!--"):
            inside = True
        if not inside:
            out.append((number, line))
        if inside and line.rstrip().endswith("-->"):
            inside = False
    return out


def read_entry(entry_and_lines, problems):
    entry, lines = entry_and_lines
    in_example = False
    for number, block in blocks_of(lines):
        first = block[0]
        if in_example and first.startswith("    "):
            entry.examples += [line[4:] for line in block]
            continue
        in_example = False
        if first.startswith("- `"):
            for item in bullets_of(block):
                m = KEY_NOTE.match(item)
                if not m:
                    problems.append(f"{NOTES}:{number}: {entry.name}: a key note reads - `path` (default X): text")
                    continue
                entry.key_notes[m.group(1)] = (m.group(2), m.group(3))
        elif first.startswith("Answer:"):
            entry.answer = joined(block)[len("Answer:"):].strip()
        elif first.startswith("Fails:"):
            for item in bullets_of(block[1:]):
                m = FAILURE.match(item)
                if not m:
                    problems.append(f'{NOTES}:{number}: {entry.name}: a failure reads - "sentence" — when')
                    continue
                entry.fails.append((m.group(1), m.group(2) or ""))
        elif first.startswith("Session:"):
            text = joined(block)[len("Session:"):].strip()
            kind, _, why = text.partition(" — ")
            if kind not in SESSION_KINDS:
                problems.append(f"{NOTES}:{number}: {entry.name}: Session is one of {', '.join(SESSION_KINDS)}")
            entry.session = (kind, why)
        elif first.startswith("Example:"):
            in_example = True
        elif not entry.summary:
            entry.summary = joined(block)
        else:
            entry.description.append(joined(block))
    if not entry.summary:
        problems.append(f"{NOTES}:{entry.line}: {entry.name} has no summary line")
    if not entry.examples:
        problems.append(f"{NOTES}:{entry.line}: {entry.name} has no example")
    return entry


# ---- checks ----

def check_value(value, type_, path, problems):
    kind = type_["kind"]
    wrong = lambda what: problems.append(f"`{path}` should be {what}: {json.dumps(value)}")
    if kind == "text":
        if not isinstance(value, str):
            wrong("text")
    elif kind == "boolean":
        if not isinstance(value, bool):
            wrong("true or false")
    elif kind == "integer":
        if not isinstance(value, int) or isinstance(value, bool) or (type_["name"].startswith("u") and value < 0):
            wrong(f"a whole number ({type_['name']})")
    elif kind == "number":
        if not isinstance(value, (int, float)) or isinstance(value, bool):
            wrong("a number")
    elif kind == "list":
        if not isinstance(value, list):
            wrong("a list")
        else:
            for item in value:
                check_value(item, type_["of"], path + "[]", problems)
    elif kind == "map":
        if not isinstance(value, dict):
            wrong("an object")
        else:
            for item in value.values():
                check_value(item, type_["of"], path + "{}", problems)
    elif kind == "choice":
        if value not in type_["of"]:
            wrong("one of " + ", ".join(json.dumps(name) for name in type_["of"]))
    elif kind == "channel":
        if not isinstance(value, str) or not value.startswith("__CHANNEL__:"):
            wrong('a channel ("__CHANNEL__:ID")')
    elif kind == "record":
        check_record(value, type_, path, problems)


def check_record(value, type_, path, problems):
    members = type_["members"]
    if isinstance(value, list):
        if len(value) != len(members):
            problems.append(f"`{path}` as an array needs {len(members)} elements")
            return
        for member, item in zip(members, value):
            if item is not None or not member["optional"]:
                check_value(item, member["type"], f"{path}.{member['name']}", problems)
        return
    if not isinstance(value, dict):
        problems.append(f"`{path}` should be a record {type_['name']}: {json.dumps(value)}")
        return
    by_name = {member["name"]: member for member in members}
    for name, item in value.items():
        member = by_name.get(name)
        if member is None:
            problems.append(f"`{path}.{name}` is not read by the decoder of {type_['name']}")
        elif item is not None or not member["optional"]:
            check_value(item, member["type"], f"{path}.{name}", problems)
    for member in members:
        if not member["optional"] and member["name"] not in value:
            problems.append(f"`{path}.{member['name']}` is required")


def check_payload(payload, command):
    """What a call with this payload would be refused for, or a note would misstate."""
    problems = []
    if not isinstance(payload, dict):
        return ["the payload should be a JSON object"]
    keys = {key["name"]: key for key in command["keys"]}
    for name, value in payload.items():
        key = keys.get(name)
        if key is None:
            problems.append(f"`{name}` is not a key {command['name']} reads")
        elif value is not None or not key["optional"]:
            check_value(value, key["type"], name, problems)
    for key in command["keys"]:
        if not key["optional"] and key["name"] not in payload:
            problems.append(f"the key `{key['name']}` is required")
    return problems


CALL = re.compile(r"\bzeltctl\b(?: --?[\w-]+(?: [^\s']+)?)* call (\w+)(?: '([^']*)')?")


def example_calls(lines):
    """(command, payload text) of each call in an example: `zeltctl call NAME 'JSON'`
    and the lines between `zeltctl ... <<'EOF'` and `EOF`."""
    calls, in_lines = [], False
    for line in lines:
        if in_lines:
            if line.strip() == "EOF":
                in_lines = False
            elif line.strip():
                name, _, payload = line.strip().partition(" ")
                calls.append((name, payload.strip() or "{}"))
            continue
        if re.search(r"\bzeltctl\b.*<<'EOF'", line):
            in_lines = True
            continue
        for m in CALL.finditer(line):
            calls.append((m.group(1), m.group(2) or "{}"))
    return calls


def source_text():
    """Every native source as one text, string literals that run on over lines joined."""
    parts = []
    for folder, _, files in os.walk(os.path.join(CHECKOUT, "src")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    parts.append(f.read())
    text = "\n".join(parts)
    text = re.sub(r'"\s*\n\s*"', "", text)
    text = re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)
    return text.replace('\\"', '"')


def sentence_found(sentence, sources):
    """Whether each piece of the sentence between its {} holes is in a source."""
    return all(piece in sources for piece in sentence.split("{}") if piece.strip())


def check(commands, entries, sources):
    problems = []
    by_name = {command["name"]: command for command in commands}
    seen = set()
    for entry in entries:
        where = f"{NOTES}:{entry.line}: {entry.name}"
        command = by_name.get(entry.name)
        if command is None:
            problems.append(f"{where}: no command of the table has this name")
            continue
        if entry.name in seen:
            problems.append(f"{where}: a second entry")
        seen.add(entry.name)
        paths = key_paths(command)
        for path, (default, _) in entry.key_notes.items():
            if path not in paths:
                problems.append(f"{where}: the note names `{path}`, which its decoder does not read")
            elif default is not None and not paths[path][1]:
                problems.append(f"{where}: `{path}` is required, so it has no default")
        for name, payload_text in example_calls(entry.examples):
            other = by_name.get(name)
            if other is None:
                problems.append(f"{where}: the example calls {name}, which is no command")
                continue
            try:
                payload = json.loads(payload_text)
            except json.JSONDecodeError as e:
                problems.append(f"{where}: the example's payload for {name} is not JSON: {e}")
                continue
            for problem in check_payload(payload, other):
                problems.append(f"{where}: the example of {name}: {problem}")
        if not any(name == entry.name for name, _ in example_calls(entry.examples)):
            problems.append(f"{where}: the example never calls {entry.name}")
        for sentence, _ in entry.fails:
            if not sentence_found(sentence, sources):
                problems.append(f'{where}: no source under src/ holds the failure "{sentence}"')
    for command in commands:
        if command["name"] not in seen:
            problems.append(f"{NOTES}: the command {command['name']} has no entry")
    return problems


# ---- the page ----

def type_text(type_):
    kind = type_["kind"]
    if kind == "text":
        return "text"
    if kind == "boolean":
        return "true or false"
    if kind == "integer":
        return f"whole number ({type_['name']})"
    if kind == "number":
        return "number" if type_["name"] == "f64" else f"number ({type_['name']})"
    if kind == "list":
        of = type_["of"]
        return "list of records" if of["kind"] == "record" else f"list of {type_text(of)}"
    if kind == "map":
        return f"object of {type_text(type_['of'])}"
    if kind == "choice":
        names = [f'"{name}"' for name in type_["of"]]
        return ", ".join(names[:-1]) + " or " + names[-1] if len(names) > 1 else names[0]
    if kind == "any":
        return "any JSON value"
    if kind == "channel":
        return 'channel ("__CHANNEL__:ID")'
    if kind == "record":
        return f"record `{type_['name']}`"
    raise ValueError(kind)


def cell(text):
    return text.replace("|", "\\|")


def key_rows(command, entry):
    rows = []
    for path, (type_, optional) in key_paths(command).items():
        default, note = entry.key_notes.get(path, (None, ""))
        if not note and type_["kind"] == "record" and "." not in path:
            note = "an object, or an array of its members in this order"
        need = "optional" if optional else "required"
        if default is not None:
            need += f", default {default}"
        rows.append(f"| `{path}` | {cell(type_text(type_))} | {cell(need)} | {cell(note)} |")
    return rows


SESSION_TEXT = {
    "context": "needs the signed-in person: give `git_sync_set_context` first, in the same zeltctl process",
    "process": "needs an earlier command's state in memory: give both in one zeltctl process",
}


def render_entry(command, entry):
    out = [f"### {entry.name}", "", entry.summary, ""]
    for paragraph in entry.description:
        out += [paragraph, ""]
    if command["keys"]:
        out += ["| key | type | | meaning |", "|---|---|---|---|"] + key_rows(command, entry) + [""]
    else:
        out += ["Keys: none (any members of the payload are ignored).", ""]
    if entry.answer:
        out += [f"**Answer**: {entry.answer}", ""]
    if entry.fails:
        out += ["**Fails** with, besides the decoding failures:", ""]
        out += [f'- "{sentence}"' + (f" — {why}" if why else "") for sentence, why in entry.fails] + [""]
    kind, why = entry.session
    if kind != "none":
        out += [f"**Session**: {SESSION_TEXT[kind]}" + (f"; {why}" if why else "") + ".", ""]
    elif why:
        out += [f"**Session**: none needed; {why}.", ""]
    if command["runs"] == "dispatcher":
        out += ["**Runs** in the dispatcher: its answer is given before the call returns.", ""]
    out += ["**Example**:", ""] + [f"    {line}" if line else "" for line in entry.examples] + [""]
    return out


def anchor(name):
    return name  # GitHub's anchor of a heading that is one snake_case word


def render(commands, preamble, entries):
    by_name = {command["name"]: command for command in commands}
    areas = []
    for entry in entries:
        if not areas or areas[-1][0] != entry.area:
            areas.append((entry.area, []))
        areas[-1][1].append(entry)
    lines = preamble.split("\n")
    title, rest = lines[0], lines[1:]
    out = [title, "",
           "<!-- Made by scripts/command_reference.py from the command table and the argument",
           f"     decoders (zeltctl commands --json) and {NOTES}.",
           "     Edit the notes, not this page, and run the script. -->"] + rest + [""]
    out += ["## Index", ""]
    for area, area_entries in areas:
        out += [f"**{area}**", "", "| command | what it does |", "|---|---|"]
        out += [f"| [{e.name}](#{anchor(e.name)}) | {cell(e.summary)} |" for e in area_entries] + [""]
    out += ["## Commands that need one session", "",
            "Each zeltctl process starts with nothing in memory. These commands need what an",
            "earlier command of the same process left there, so give them as lines of one",
            "`zeltctl` (its standard input, one `NAME JSON` per line):", ""]
    for kind in ("context", "process"):
        names = [e for e in entries if e.session[0] == kind]
        label = ("The signed-in person, which `git_sync_set_context` sets"
                 if kind == "context" else "Another command's state in memory")
        out += [f"- {label}: " + ", ".join(f"[{e.name}](#{anchor(e.name)})" for e in names) + "."]
    out += [""]
    for area, area_entries in areas:
        out += [f"## {area}", ""]
        for entry in area_entries:
            out += render_entry(by_name[entry.name], entry)
    while out and out[-1] == "":
        out.pop()
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Makes docs/commands.md from the command table and its notes.")
    parser.add_argument("--zeltctl", default=os.path.join(CHECKOUT, "build", "zeltctl"))
    parser.add_argument("--check", action="store_true", help="change nothing; fail when the page is out of date")
    options = parser.parse_args()
    commands = load_commands(options.zeltctl)
    with open(os.path.join(CHECKOUT, NOTES), encoding="utf-8") as f:
        preamble, entries, problems = parse_notes(f.read())
    problems += check(commands, entries, source_text())
    if problems:
        print("\n".join(problems))
        print(f"{len(problems)} problems in the command reference's notes")
        return 1
    page = render(commands, preamble, entries)
    page_path = os.path.join(CHECKOUT, PAGE)
    if options.check:
        with open(page_path, encoding="utf-8") as f:
            if f.read() != page:
                print(f"{PAGE} is out of date: run scripts/command_reference.py and rebuild zeltctl")
                return 1
        return 0
    with open(page_path, "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
