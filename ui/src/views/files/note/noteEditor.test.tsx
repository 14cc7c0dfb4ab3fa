// The note editor over a scripted workspace: how a note opens, what its saves
// write, the closing save, the mode switch and the reload after a restore.
import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell/page/pageEvents";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { TEAM } from "../../../test/fixtures";
import { shown } from "../../spaces/testing/recordedToasts";
import { RICH_EDITOR_MAX_CHARS } from "./noteOpening";
import { activeTab, closeNoteBench, openNote, openNoteBench, richEditor, settle, typeRich, type NoteBench } from "./testing/noteBench";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let bench: NoteBench;
afterEach(closeNoteBench);

const textArea = () => screen.queryByRole("textbox", { name: /as text$/ }) as HTMLTextAreaElement | null;
const status = () => screen.getByRole("status").textContent;
const isRich = () => document.querySelector(".ProseMirror") !== null;

async function typeText(value: string) {
  fireEvent.change(textArea()!, { target: { value } });
  await settle();
}

describe("opening a note", () => {
  it("opens rich when nothing is lost, and as text with the reason otherwise", async () => {
    bench = openNoteBench({
      "plain.md": "# Pump\n\nThe seal is replaced every 2,000 cycles.\n",
      "aligned.md": "| Part | Torque |\n| --- | ---: |\n",
    });
    await openNote("plain.md");
    expect(isRich()).toBe(true);
    expect(richEditor().getText()).toContain("The seal is replaced every 2,000 cycles.");

    await openNote("aligned.md");
    expect(isRich()).toBe(false);
    expect(status()).toBe("Opened as text: the rich editor would lose column alignment. Editing here keeps the file exactly as written.");
    expect(textArea()!.value).toBe("| Part | Torque |\n| --- | ---: |\n");
  });

  it.each([
    [RICH_EDITOR_MAX_CHARS, true],
    [RICH_EDITOR_MAX_CHARS + 1, false],
  ])("opens a note of %i characters rich: %s", async (length, rich) => {
    const text = `${"word ".repeat(Math.ceil(length / 5))}`.slice(0, length - 1) + "\n";
    bench = openNoteBench({ "long.md": text });
    await openNote("long.md");
    expect(isRich()).toBe(rich);
    if (!rich) expect(status()).toBe("This file is too large for the rich editor, so it is edited as text.");
  });

  it("says when the file cannot be read", async () => {
    bench = openNoteBench({});
    bench.ws.failing.set("ws_read", "Permission denied");
    await openNote("gone.md");
    await settle(2000);
    expect(screen.getByRole("alert").textContent).toBe("Failed to load file: Permission denied");
  });
});

describe("front matter", () => {
  it.each([
    ["a prose first line", "---\nThis block is prose, not keys\n---\n# Body\n", ""],
    ["a block of comment lines only", "---\n# just a comment\n\n---\n# Body\n", "---\n# just a comment\n\n---\n"],
    ["a key line", "---\ntitle: Pump  \n'odd key': [a, b]\n---\n# Body\n", "---\ntitle: Pump  \n'odd key': [a, b]\n---\n"],
  ])("with %s is kept byte for byte through a rich edit", async (_, text, frontMatter) => {
    bench = openNoteBench({ "n.md": text });
    await openNote("n.md");
    expect(isRich()).toBe(true);
    expect(richEditor().getText().includes("title")).toBe(false);
    await typeRich(" more");
    await settle(700);
    const written = bench.writes("n.md");
    expect(written).toHaveLength(1);
    expect(written[0].startsWith(frontMatter)).toBe(true);
    expect(written[0].slice(frontMatter.length)).toContain("more");
    if (frontMatter === "") expect(richEditor().getText()).toContain("This block is prose, not keys");
  });
});

describe("saving", () => {
  it("writes 700 ms after the last change with the file's \\r\\n line breaks, and pins the tab", async () => {
    bench = openNoteBench({ "crlf.md": "# Log\r\n\r\nFirst line.\r\n" });
    await openNote("crlf.md");
    expect(isRich()).toBe(true);
    expect(activeTab()?.isPreview).toBe(true);
    await typeRich(" Second.");
    expect(activeTab()?.isPreview).toBe(false);
    expect(activeTab()?.isDirty).toBe(true);
    await settle(699);
    expect(bench.writes("crlf.md")).toEqual([]);
    await settle(1);
    expect(bench.writes("crlf.md")).toEqual(["# Log\r\n\r\nFirst line. Second.\r\n"]);
    expect(bench.ws.text("crlf.md")).toBe("# Log\r\n\r\nFirst line. Second.\r\n");
    expect(activeTab()?.isDirty).toBe(false);
    const sent = bench.bridge.calls.find((c) => c.cmd === "ws_write")!.args as { args: { reason: string } };
    expect(sent.args.reason).toBe("user");
  });

  it("saves at once on Ctrl+S, and keeps the text unsaved when the write fails", async () => {
    bench = openNoteBench({ "a.md": "| a |\n| :- |\n" });
    await openNote("a.md");
    await typeText("| a |\n| :- |\n| b |\n");
    fireEvent.keyDown(textArea()!, { key: "s", ctrlKey: true });
    await settle();
    expect(bench.writes("a.md")).toEqual(["| a |\n| :- |\n| b |\n"]);

    bench.ws.failing.set("ws_write", "Disk full");
    await typeText("| a |\n| :- |\n| c |\n");
    fireEvent.keyDown(textArea()!, { key: "s", ctrlKey: true });
    await settle();
    expect(bench.toasts).toContain("error: Save failed: Disk full");
    expect(activeTab()?.isDirty).toBe(true);
    expect(bench.ws.text("a.md")).toBe("| a |\n| :- |\n| b |\n");
  });
});

describe("the closing save", () => {
  async function editAndLeave(change: () => void) {
    bench = openNoteBench({ "n.md": "| x |\n| -: |\n", "other.md": "# Other\n" });
    await openNote("n.md", false);
    await typeText("| x |\n| -: |\n| edited |\n");
    change();
    await openNote("other.md", false);
    await settle();
  }

  it("writes the unsaved text when the disk still holds what the editor saw", async () => {
    await editAndLeave(() => {});
    expect(bench.ws.text("n.md")).toBe("| x |\n| -: |\n| edited |\n");
  });

  it("writes nothing when the file changed elsewhere, and offers the edits for the clipboard", async () => {
    await editAndLeave(() => bench.ws.put({ "n.md": "| x |\n| -: |\n| from the assistant |\n" }));
    expect(bench.ws.text("n.md")).toBe("| x |\n| -: |\n| from the assistant |\n");
    const toast = shown.find((t) => t.text === "n.md changed elsewhere, so your last edits to it were not saved.");
    expect(toast?.duration).toBe(Infinity);
    expect(toast?.action?.label).toBe("Copy my edits");
    toast!.action!.onClick();
    await settle();
    expect(await navigator.clipboard.readText()).toBe("| x |\n| -: |\n| edited |\n");
  });

  it("closing the tab saves the text typed a moment ago at once, without a question", async () => {
    bench = openNoteBench({ "n.md": "| x |\n| -: |\n" });
    await openNote("n.md", false);
    await typeText("| x |\n| -: |\n| edited |\n");
    const confirm = vi.spyOn(window, "confirm");
    await act(() => useTabStore.getState().closeTab("ws-n.md"));
    await settle(1000);
    expect(confirm).not.toHaveBeenCalled();
    expect(bench.writes("n.md")).toEqual(["| x |\n| -: |\n| edited |\n"]);
    expect(useTabStore.getState().tabs).toEqual([]);
  });

  it.each([
    ["No keeps the tab and its text", false],
    ["Yes closes it and writes nothing", true],
  ])("closing the tab of a file changed elsewhere asks first: %s", async (_case, answer) => {
    bench = openNoteBench({ "n.md": "| x |\n| -: |\n" });
    await openNote("n.md", false);
    await typeText("| x |\n| -: |\n| edited |\n");
    bench.ws.put({ "n.md": "| x |\n| -: |\n| from the assistant |\n" });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(answer);
    await act(() => useTabStore.getState().closeTab("ws-n.md"));
    await settle(1000);
    expect(confirm).toHaveBeenCalledWith("You have unsaved changes. Close anyway?");
    expect(bench.writes("n.md")).toEqual([]);
    expect(bench.ws.text("n.md")).toBe("| x |\n| -: |\n| from the assistant |\n");
    expect(useTabStore.getState().tabs.map((t) => t.id)).toEqual(answer ? [] : ["ws-n.md"]);
    if (!answer) expect(textArea()?.value).toBe("| x |\n| -: |\n| edited |\n");
    expect(shown).toEqual([]);
  });

  it("writes nothing when the space changed", async () => {
    bench = openNoteBench({ "n.md": "| x |\n| -: |\n" });
    await openNote("n.md", false);
    await typeText("| x |\n| -: |\n| edited |\n");
    act(() => {
      useSpaceStore.setState({ orgId: TEAM });
      useTabStore.setState({ tabs: [], activeTabId: null });
    });
    await settle(1000);
    expect(bench.writes("n.md")).toEqual([]);
  });
});

describe("switching modes", () => {
  it("warns before rich text loses something, and switches only when told", async () => {
    bench = openNoteBench({ "n.md": "# Plain\n" });
    await openNote("n.md");
    await act(async () => screen.getByRole("button", { name: "Text" }).click());
    expect(status()).toBe("Editing as text.");
    await typeText("# Plain\n\n<div>raw</div>\n");
    await act(async () => screen.getByRole("button", { name: "Rich text" }).click());
    expect(status()).toBe("Rich text would lose some HTML in this file.Switch anywayKeep text");
    await act(async () => screen.getByRole("button", { name: "Keep text" }).click());
    expect(status()).toBe("Editing as text.");
    await act(async () => screen.getByRole("button", { name: "Rich text" }).click());
    await act(async () => screen.getByRole("button", { name: "Switch anyway" }).click());
    expect(isRich()).toBe(true);
  });

  it("reads the file again when a version of it was restored", async () => {
    bench = openNoteBench({ "n.md": "| a |\n| -: |\n" });
    await openNote("n.md");
    expect(isRich()).toBe(false);
    bench.ws.put({ "n.md": "# Restored\n" });
    act(() => sendPageEvent(PAGE_EVENTS.workspaceFileRestored, { path: "n.md" }));
    await settle();
    expect(isRich()).toBe(true);
    expect(richEditor().getText()).toBe("Restored");
  });
});
