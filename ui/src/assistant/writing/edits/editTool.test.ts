// edit_workspace_file as the model calls it: how each form resolves against
// the file, what the card shows, and what the approved edit writes.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { ME, signIn } from "../../../test/fixtures";
import type { ToolArguments } from "../../tools/types";
import { openDraft } from "../drafts/draftStore";
import { SESSION, writingBench, type WritingBench } from "../testing/writingBench";
import { EditError } from "./anchorEdit";
import { resolveEdit } from "./resolveEdit";

const SETUP = [
  "# Chamber venting",
  "",
  "def vent(chamber):",
  "    open_valve(chamber)",
  "    wait(30)",
  "    close_valve(chamber)",
  "",
  "def pump(chamber):",
  "    wait(30)",
  "    start_pump(chamber)",
  "",
].join("\n");

let bench: WritingBench;

beforeEach(() => {
  signIn();
  bench = writingBench({
    "notes/setup.py": SETUP,
    "notes/page.html": "<h1>Title</h1>\n<p>One</p>\n<p>Two</p>\n",
    "notes/crlf.txt": "alpha\r\nbeta\r\ngamma\r\n",
  });
});
afterEach(() => uninstallFakeBridge());

const edit = (args: ToolArguments) => resolveEdit({ path: "notes/setup.py", ...args }, ME);
const refusal = async (args: ToolArguments) => {
  try {
    await edit(args);
  } catch (e) {
    return e as EditError;
  }
  throw new Error("the edit resolved");
};

describe("an edit resolves", () => {
  it.each<[string, ToolArguments, string, number, { start: number; end: number }[]]>([
    ["an exact unique match", { old_string: "open_valve(chamber)", new_string: "open_valve(chamber, slow=True)" }, "    open_valve(chamber, slow=True)", 1, [{ start: 4, end: 4 }]],
    ["every occurrence with replace_all", { old_string: "wait(30)", new_string: "wait(45)", replace_all: true }, "    wait(45)\n    close_valve", 2, [{ start: 5, end: 5 }]],
    [
      "an anchor that differs only in indentation, once, re-indented",
      { old_string: "wait(30)\nclose_valve(chamber)\n", new_string: "wait(45)\nif sealed(chamber):\n    close_valve(chamber)\n" },
      "    open_valve(chamber)\n    wait(45)\n    if sealed(chamber):\n        close_valve(chamber)\n\ndef pump",
      1,
      [{ start: 5, end: 7 }],
    ],
    [
      "an anchor with trailing blanks the file lacks",
      { old_string: "def pump(chamber):   \n    wait(30)\t\n", new_string: "def pump(chamber, rate):\n    wait(30)\n" },
      "def pump(chamber, rate):\n    wait(30)\n    start_pump",
      1,
      [{ start: 8, end: 9 }],
    ],
    ["a line range", { start_line: 9, end_line: 10, new_text: "    start_pump(chamber)\n" }, "\ndef pump(chamber):\n    start_pump(chamber)\n", 1, [{ start: 9, end: 9 }]],
    ["a line range deleted", { start_line: 7, end_line: 10 }, "    close_valve(chamber)\n", 1, [{ start: 6, end: 6 }]],
    [
      "a list of edits, each on the result of the one before",
      { edits: [{ old_string: "wait(30)\n    close", new_string: "wait(10)\n    close" }, { old_string: "wait(30)", new_string: "wait(20)" }] },
      "    wait(10)\n    close_valve(chamber)\n\ndef pump(chamber):\n    wait(20)",
      2,
      [{ start: 5, end: 6 }, { start: 9, end: 9 }],
    ],
  ])("%s", async (_, args, contained, replacements, changes) => {
    const resolved = await edit(args);
    expect(resolved.newText).toContain(contained);
    expect(resolved.replacements).toBe(replacements);
    expect(resolved.changes).toEqual(changes);
  });

  it.each<[string, ToolArguments, string]>([
    [
      "two occurrences, naming both lines",
      { old_string: "wait(30)", new_string: "wait(45)" },
      "old_string occurs 2 times (lines 5, 9); include more surrounding lines to make it unique, or set replace_all.",
    ],
    ["identical strings", { old_string: "wait(30)", new_string: "wait(30)" }, "old_string and new_string are identical"],
    ["no form", {}, "Give old_string and new_string, or edits, or start_line and end_line."],
    ["two forms", { old_string: "a", start_line: 1, end_line: 2 }, "Use exactly one form: old_string/new_string, or edits, or start_line/end_line."],
    ["a range outside the file", { start_line: 4, end_line: 12 }, "Line range 4-12 is outside the file (1-10)."],
    ["a range the wrong way round", { start_line: 5, end_line: 4 }, "Line range 5-4 is outside the file (1-10)."],
    ["half a range", { start_line: 5 }, "start_line and end_line are both required for a line range."],
    ["a path out of the space", { path: "../x.py", old_string: "a", new_string: "b" }, "The path ../x.py leads out of the space's workspace folder."],
    ["a file that does not exist", { path: "notes/none.py", old_string: "a", new_string: "b" }, '"notes/none.py" does not exist. Create it with write_workspace_file.'],
    ["an empty list of edits", { edits: [] }, "No edits given"],
    ["an entry without old_string", { edits: [{ old_string: "wait", new_string: "x" }, { new_string: "y" }] }, "edits[1].old_string is required"],
    [
      "an anchor matching two regions once whitespace is ignored",
      { old_string: "wait(30)   \n", new_string: "wait(1)\n" },
      "old_string matches 2 regions when whitespace is ignored (lines 5, 9); include more surrounding lines to make it unique.",
    ],
  ])("refuses %s", async (_, args, text) => {
    expect((await refusal(args)).message).toContain(text);
  });

  it("refuses a list whose second edit fails, applying none", async () => {
    const failed = await refusal({
      edits: [{ old_string: "open_valve(chamber)", new_string: "open_valve(c)" }, { old_string: "no such line", new_string: "x" }],
    });
    expect(failed.message).toMatch(/^Edit 2 of 2: old_string was not found in the file, even ignoring leading and trailing whitespace on each line\. /);
    expect(failed.message.endsWith(" No edits were applied.")).toBe(true);
    const refused = await bench.call("edit_workspace_file", { path: "notes/setup.py", edits: [{ old_string: "open_valve(chamber)", new_string: "open_valve(c)" }, { old_string: "no such line", new_string: "x" }] });
    expect(refused.success).toBe(false);
    expect(bench.writes).toEqual([]);
  });

  it("without a match names the closest regions, with their line numbers, tabs and separators", async () => {
    const missed = await refusal({ old_string: "close_valve(chambre)\nnext()", new_string: "x" });
    expect(missed.message).toBe(
      [
        "old_string was not found in the file, even ignoring leading and trailing whitespace on each line.",
        " Closest regions (line<TAB>text):",
        "2\t",
        "3\tdef vent(chamber):",
        "4\t    open_valve(chamber)",
        "5\t    wait(30)",
        "...",
        "3\tdef vent(chamber):",
        "4\t    open_valve(chamber)",
        "5\t    wait(30)",
        "6\t    close_valve(chamber)",
        "...",
        "5\t    wait(30)",
        "6\t    close_valve(chamber)",
        "7\t",
        "8\tdef pump(chamber):",
        "Use the exact text from one of these as old_string, or replace the line range with start_line and end_line.",
      ].join("\n"),
    );
    expect(missed.candidates.map((c) => c.line)).toEqual([3, 4, 6]);
    const nothingClose = await refusal({ old_string: "zzzz qqqq", new_string: "x" });
    expect(nothingClose.message).toBe(
      "old_string was not found in the file, even ignoring leading and trailing whitespace on each line. Read the region again with read_workspace_file and copy the exact text.",
    );
    expect(nothingClose.candidates).toEqual([]);
  });

  it("keeps a CRLF file's line endings in the lines it puts in", async () => {
    const resolved = await resolveEdit({ path: "notes/crlf.txt", start_line: 2, end_line: 2, new_text: "BETA\nDELTA" }, ME);
    expect(resolved.newText).toBe("alpha\r\nBETA\r\nDELTA\r\ngamma\r\n");
  });

  it("of an HTML page by line range needs a raw or outline read first", async () => {
    const range = { path: "notes/page.html", start_line: 2, end_line: 2, new_text: "<p>Uno</p>" };
    const unread = await bench.call("edit_workspace_file", range);
    expect(unread.error).toBe(
      "Line numbers for notes/page.html must come from read_workspace_file with mode raw or outline. Read it that way first, or edit by anchor text (old_string).",
    );
    await bench.call("read_workspace_file", { path: "notes/page.html" });
    expect((await bench.call("edit_workspace_file", range)).error).toContain("must come from read_workspace_file with mode raw or outline");
    await bench.call("read_workspace_file", { path: "notes/page.html", mode: "raw" });
    expect((await bench.call("edit_workspace_file", range)).confirmation).toBeDefined();
  });
});

describe("the edit's card and its approval", () => {
  it("shows the diff with the change summary, then writes the edit with reason agent", async () => {
    await bench.call("write_workspace_file", { path: "notes/setup.py", content: "draft", full_rewrite_reason: "x", more: true });
    const card = await bench.call("edit_workspace_file", { path: "notes/setup.py", old_string: "wait(30)", new_string: "wait(45)", replace_all: true });
    expect(card.confirmation?.preview).toEqual({
      kind: "diff",
      title: "Edit setup.py",
      body: [
        "@@ -2,9 +2,9 @@",
        " ",
        " def vent(chamber):",
        "     open_valve(chamber)",
        "-    wait(30)",
        "+    wait(45)",
        "     close_valve(chamber)",
        " ",
        " def pump(chamber):",
        "-    wait(30)",
        "+    wait(45)",
        "     start_pump(chamber)",
      ].join("\n"),
      added: 2,
      removed: 2,
      truncated: false,
      details: ["setup.py: line 5", "2 replacements"],
      allowLabel: "Confirm and allow further edits to this file in this chat",
    });
    const done = await bench.approve(card);
    expect(done.data).toMatchObject({
      path: "notes/setup.py",
      replacements: 2,
      changed_lines: [{ start_line: 5, end_line: 5 }],
      context: "2\t\n3\tdef vent(chamber):\n4\t    open_valve(chamber)\n5\t    wait(45)\n6\t    close_valve(chamber)\n7\t\n8\tdef pump(chamber):",
      status_line: "setup.py: line 5",
      artifacts: [{ kind: "workspace_file", path: "notes/setup.py", label: "setup.py" }],
    });
    expect(bench.writes).toEqual([{ path: "notes/setup.py", content: SETUP.replace(/wait\(30\)/g, "wait(45)"), reason: "agent" }]);
    expect(openDraft({ space: ME, session: SESSION, path: "notes/setup.py" })).toBeNull();
  });

  it("resolves again when approved: a file changed meanwhile is refused, not overwritten", async () => {
    const card = await bench.call("edit_workspace_file", { path: "notes/setup.py", old_string: "open_valve(chamber)", new_string: "open_valve(c)" });
    bench.files.set("notes/setup.py", "rewritten by the user\n");
    const late = await bench.approve(card);
    expect(late.success).toBe(false);
    expect(late.error).toContain("old_string was not found in the file");
    expect(bench.writes).toEqual([]);
  });

  it("summarises a range as a line range replacement, and many changes with the rest counted", async () => {
    const card = await bench.call("edit_workspace_file", { path: "notes/setup.py", start_line: 3, end_line: 3, new_text: "def vent(chamber, slow):" });
    expect(card.confirmation?.preview?.details).toEqual(["setup.py: line 3", "Line range replacement"]);
    const many = await bench.call("edit_workspace_file", {
      path: "notes/setup.py",
      edits: [
        { old_string: "# Chamber venting", new_string: "# Venting" },
        { old_string: "def vent(chamber):\n    open", new_string: "def vent(chamber):\n    # open\n    open" },
        { old_string: "close_valve", new_string: "shut_valve" },
        { old_string: "start_pump", new_string: "run_pump" },
        { old_string: "def pump", new_string: "def pump_down" },
      ],
    });
    expect(many.confirmation?.preview?.details).toEqual(["setup.py: line 1, lines 3 to 5, line 7 and 2 more", "5 replacements"]);
  });
});
