// The approval card: what a waiting call will do, and the user's decision.
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { ToolConfirmation, ToolPreview } from "../types";
import { ToolCard } from "./ToolCard";

afterEach(() => cleanup());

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
