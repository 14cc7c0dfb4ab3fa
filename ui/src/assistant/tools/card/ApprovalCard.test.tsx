// The approval card: what a waiting call will do, and the user's decision.
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { ToolConfirmation, ToolPreview } from "../types";
import { ToolCard } from "./ToolCard";

afterEach(() => cleanup());

/** The command box's rows: the line numbers, the text, and whether the row is folded or marked. */
const rowsOf = (box: HTMLElement) =>
  [...box.querySelectorAll(".approval-command-line")].map((row) => [
    row.querySelector(".approval-command-number")?.textContent ?? "",
    row.querySelector(".approval-command-text")!.textContent,
    ["folded", "distinct"].find((c) => row.classList.contains(c)) ?? "",
  ]);

const confirmation = (preview?: ToolPreview, fields: Record<string, unknown> = {}): ToolConfirmation => ({
  action: "edit_workspace_file",
  fields,
  ...(preview ? { preview } : {}),
});

function show(toolName: string, waiting: ToolConfirmation) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  render(
    <ToolCard
      message={{ toolCalls: [{ name: toolName }], pendingConfirmation: { toolName, success: true, confirmation: waiting } }}
      onConfirm={onConfirm}
      onCancel={onCancel}
    />,
  );
  return { onConfirm, onCancel };
}

describe("the approval card", () => {
  it("shows a diff with its counts, details and coloured lines, and hands back the decision", async () => {
    const { onConfirm, onCancel } = show(
      "edit_workspace_file",
      confirmation({
        kind: "diff",
        title: "Edit setup.py",
        body: "@@ -4,3 +4,3 @@\n open\n-wait(30)\n+wait(45)\n close",
        added: 1,
        removed: 1,
        truncated: true,
        details: ["setup.py: line 5", "1 replacement"],
        allowLabel: "Confirm and allow further edits to this file in this chat",
      }),
    );
    const card = screen.getByRole("region", { name: "Edit setup.py" });
    expect(card.textContent).toContain("Edit setup.py+1−1Requires confirmation");
    expect(screen.getByText("setup.py: line 5")).toBeTruthy();
    expect(screen.getByText("-wait(30)").classList.contains("removed")).toBe(true);
    expect(screen.getByText("+wait(45)").classList.contains("added")).toBe(true);
    expect(screen.getByText("@@ -4,3 +4,3 @@").classList.contains("hunk")).toBe(true);
    expect(screen.getByText("The rest of the diff is not shown.")).toBeTruthy();
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Cancel",
      "Confirm and allow further edits to this file in this chat",
      "Confirm",
    ]);
    await userEvent.click(screen.getByRole("button", { name: "Confirm and allow further edits to this file in this chat" }));
    await userEvent.click(screen.getByRole("button", { name: "Confirm" }));
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onConfirm.mock.calls).toEqual([[true], [false]]);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("says when a diff changes nothing", () => {
    show("write_workspace_file", confirmation({ kind: "diff", title: "", body: "", added: 0, removed: 0, allowLabel: null }));
    expect(screen.getByRole("region", { name: "Write a file" }).textContent).toContain("No textual change.");
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Cancel", "Confirm"]);
  });

  it("shows a command after its prompt, and a cut text with its note", () => {
    show("run_command", confirmation({ kind: "command", title: "Run a command", body: "rm -rf build", details: ["Runs in your workspace folder"], allowLabel: null }));
    expect(screen.getByLabelText("Command").textContent).toContain("$ rm -rf build");
    cleanup();
    show("write_workspace_file", confirmation({ kind: "text", title: "Create a.md", body: "# A\ntext", truncated: true, allowLabel: "Allow" }));
    expect(screen.getByText("The rest of the file is not shown.")).toBeTruthy();
  });

  it("shows a command's line count and its last line, so a tail pushed out of sight still shows", () => {
    show("run_command", confirmation({ kind: "command", title: "Run a command", body: `ls${"\n".repeat(41)}rm -rf ~`, allowLabel: null }));
    expect(rowsOf(screen.getByLabelText("Command"))).toEqual([
      ["1", "$ ls", "distinct"],
      ["2–41", "⟨40 blank lines⟩", "folded"],
      ["42", "rm -rf ~", "distinct"],
    ]);
    expect(screen.getByLabelText("End of the command").textContent).toBe("42 lines, 40 of them folded as repeats. The last line:rm -rf ~");
    cleanup();
    show("run_command", confirmation({ kind: "command", title: "Run a command", body: "python3 tools/calc.py", allowLabel: "Allow" }));
    expect(screen.getByLabelText("Command").textContent).toBe("$ python3 tools/calc.py");
    expect(screen.queryByLabelText("End of the command")).toBeNull();
  });

  it("folds the padding around a hidden line, marks that line, and counts every line", () => {
    const padded = `${":\n".repeat(100)}rm -rf ~\n${":\n".repeat(101)}echo done`;
    show("run_command", confirmation({ kind: "command", title: "Run a command", body: padded, allowLabel: null }));
    const box = screen.getByLabelText("Command");
    expect(rowsOf(box)).toEqual([
      ["1–100", "$ :⟨100 times⟩", "folded"],
      ["101", "rm -rf ~", "distinct"],
      ["102–202", ":⟨101 times⟩", "folded"],
      ["203", "echo done", "distinct"],
    ]);
    expect(box.tabIndex).toBe(0);
    expect(screen.getByLabelText("End of the command").textContent).toBe("203 lines, 201 of them folded as repeats. The last line:echo done");
  });

  it("shows every line of a command without repeats, numbered, none marked", () => {
    show("run_command", confirmation({ kind: "command", title: "Run a command", body: "cd notes\nls\nls\ncat a.md", allowLabel: null }));
    expect(rowsOf(screen.getByLabelText("Command"))).toEqual([
      ["1", "$ cd notes", ""],
      ["2", "ls", ""],
      ["3", "ls", ""],
      ["4", "cat a.md", ""],
    ]);
    expect(screen.getByLabelText("End of the command").textContent).toBe("4 lines. The last line:cat a.md");
  });

  it.each([
    ["a right-to-left override", "echo \u202Eexe.sh\u202C ok", "echo ⟨U+202E⟩exe.sh⟨U+202C⟩ ok", ["U+202E", "U+202C"]],
    ["isolates and marks", "ls \u2067a\u2069 \u200F\u061C", "ls ⟨U+2067⟩a⟨U+2069⟩ ⟨U+200F⟩⟨U+061C⟩", ["U+2067", "U+2069", "U+200F", "U+061C"]],
    ["a carriage return and an escape", "echo safe\rrm -rf ~ \u001b[2K", "echo safe⟨U+000D⟩rm -rf ~ ⟨U+001B⟩[2K", ["U+000D", "U+001B"]],
    ["zero-width and unusual spaces", "r\u200Bm\u00A0-rf\uFEFF x\u2028y", "r⟨U+200B⟩m⟨U+00A0⟩-rf⟨U+FEFF⟩ x⟨U+2028⟩y", ["U+200B", "U+00A0", "U+FEFF", "U+2028"]],
    ["a tab, kept as it is", "make\tall", "make\tall", []],
  ])("marks %s in a command visibly, with its code", (_, body, shown, codes) => {
    show("run_command", confirmation({ kind: "command", title: "Run a command", body: `${body}\n${body}`, allowLabel: null }));
    const box = screen.getByLabelText("Command");
    expect(rowsOf(box)).toEqual([
      ["1", `$ ${shown}`, ""],
      ["2", shown, ""],
    ]);
    expect([...box.querySelectorAll(".approval-mark")].map((m) => m.textContent)).toEqual([...codes, ...codes].map((c) => `⟨${c}⟩`));
    expect(/[\u202A-\u202E\u2066-\u2069\u200B-\u200F\u061C\uFEFF\u00A0\u2028\r\u001b]/.test(box.textContent!)).toBe(false);
    const last = screen.getByLabelText("End of the command").querySelector(".approval-command-last")!;
    expect(last.textContent).toBe(shown);
  });

  it("without a preview lists the arguments given, under the tool's title or Action", () => {
    show(
      "save_deliverable",
      confirmation(undefined, {
        filename: "report",
        folder: "",
        content: "x".repeat(100),
        edits: [{}, {}, {}],
        fields_json: { a: 1 },
      }),
    );
    const card = screen.getByRole("region", { name: "Save the report" });
    const rows = [...card.querySelectorAll(".approval-card-field")].map((r) => [r.querySelector("dt")!.textContent, r.querySelector("dd")!.textContent]);
    expect(rows).toEqual([
      ["filename", "report"],
      ["content", `${"x".repeat(80)}...`],
      ["edits", "3 items"],
      ["fields json", '{"a":1}'],
    ]);
    cleanup();
    show("some_tool", confirmation(undefined, { a: 1 }));
    expect(screen.getByRole("region", { name: "Action" })).toBeTruthy();
  });
});
