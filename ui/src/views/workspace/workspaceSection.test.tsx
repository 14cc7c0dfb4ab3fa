// The Workspace section over a scripted workspace: what it shows, and what a
// person's clicks, typing and drags change on disk and in the tabs.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { takeEditorFocus } from "../../foundation/stores/editorFocus";
import { useTabStore } from "../../foundation/stores/tabStore";
import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import { workspaceTab } from "../../markdown/links/openWorkspaceTab";
import { DragData, namingPath } from "./testing/dragData";
import { closeExplorerBench, openExplorerBench, openTabs, settle, showSection, type ExplorerBench } from "./testing/explorerBench";

vi.mock("sonner", () => import("../spaces/testing/recordedToasts"));

let bench: ExplorerBench;
afterEach(closeExplorerBench);

/** The names of the tree's entries, top to bottom. */
const entryNames = () => [...document.querySelectorAll("[data-path]")].map((row) => row.getAttribute("data-path")!.split("/").pop());
const entryRow = (name: string) => screen.getByRole("button", { name }).closest("[data-path]") as HTMLElement;
const hover = (name: string) => within(entryRow(name));
const open = (...paths: string[]) => useWorkspaceTreeStore.setState({ expandedPaths: new Set(paths) });

async function typeName(field: HTMLElement, text: string) {
  await bench.user.type(field, text);
  await settle();
}

describe("the tree", () => {
  it("shows the top folder without hidden entries, opens folders and files, and says when a folder is empty", async () => {
    bench = openExplorerBench({ "notes/pump.md": "# Pump", ".zelt/runs/a.log": "x", "manual.pdf": "pdf", "notes/.attachments/p.png": "png", "empty/": "" });
    await showSection();
    expect(entryNames()).toEqual(["empty", "notes", "manual.pdf"]);
    await bench.user.click(screen.getByRole("button", { name: "notes" }));
    await bench.user.click(screen.getByRole("button", { name: "empty" }));
    await settle();
    expect(entryNames()).toEqual(["empty", "notes", "pump.md", "manual.pdf"]);
    expect(screen.getByText("(empty)")).toBeTruthy();
    await bench.user.click(screen.getByRole("button", { name: "pump.md" }));
    await bench.user.click(screen.getByRole("button", { name: "manual.pdf" }));
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.title])).toEqual([
      ["ws-notes/pump.md", "workspace-file", "pump.md"],
      ["ws-manual.pdf", "workspace-view", "manual.pdf"],
    ]);
  });

  it("says when there is nothing yet, and when the workspace cannot be listed", async () => {
    bench = openExplorerBench();
    await showSection();
    expect(screen.getByText("No files yet")).toBeTruthy();
    expect(screen.getByText("Create a file or folder to get started")).toBeTruthy();
    closeExplorerBench();

    bench = openExplorerBench({ "a.md": "" });
    bench.ws.failing.set("ws_list", "Permission denied");
    await showSection();
    await settle(3000);
    expect(screen.getByRole("alert").textContent).toContain("The workspace could not be listed: Permission denied");
    bench.ws.failing.delete("ws_list");
    await bench.user.click(screen.getByRole("button", { name: "Try again" }));
    await settle();
    expect(entryNames()).toEqual(["a.md"]);
  });

  it("shows three placeholder bars while the top folder loads, and one in a folder whose listing is on its way", async () => {
    bench = openExplorerBench({ "notes/a.md": "" });
    bench.ws.holdListings();
    await showSection();
    expect(within(screen.getByRole("list", { name: "Loading" })).getAllByRole("listitem")).toHaveLength(3);
    bench.ws.releaseAll();
    await settle();
    bench.ws.holdListings();
    await bench.user.click(screen.getByRole("button", { name: "notes" }));
    await settle();
    expect(screen.getByLabelText("Loading")).toBeTruthy();
    bench.ws.releaseAll();
    await settle();
    expect(screen.queryByLabelText("Loading")).toBeNull();
    expect(entryNames()).toEqual(["notes", "a.md"]);
  });

  it("refreshes when a tool changed the workspace", async () => {
    bench = openExplorerBench({ "a.md": "" });
    await showSection();
    bench.ws.put({ "b.md": "" });
    const { registerWorkspace } = await import("./registerWorkspace");
    registerWorkspace();
    act(() => void window.dispatchEvent(new CustomEvent("workspace-changed")));
    await settle();
    expect(entryNames()).toEqual(["a.md", "b.md"]);
  });
});

describe("new files and folders", () => {
  it.each<[string, string, string[]]>([
    ["a/b", "a-b.md", ["a-b.md"]],
    ["  notes\\\\day 1 ", "notes-day 1.md", ["notes-day 1.md"]],
    ["data.csv", "data.csv", ["data.csv"]],
    ["page.HTML", "page.HTML", ["page.HTML"]],
    ["doc.pdf", "doc.pdf.md", ["doc.pdf.md"]],
  ])("%j is created as %j, empty, and opened with its editor to take the caret", async (typed, name, files) => {
    bench = openExplorerBench();
    await showSection();
    await bench.user.click(screen.getByRole("button", { name: "New File" }));
    const field = screen.getByRole("textbox", { name: "New File" });
    expect(document.activeElement).toBe(field);
    expect(field.getAttribute("placeholder")).toBe("name (.md unless you add an extension)");
    await typeName(field, `${typed}{Enter}`);
    expect([...bench.ws.files.keys()]).toEqual(files);
    expect(bench.ws.text(name)).toBe("");
    expect(bench.bridge.callsOf("ws_write").map((c) => (c.args as { args: { reason: string } }).args.reason)).toEqual(["user"]);
    expect(openTabs()).toEqual([[`ws-${name}`, name]]);
    expect(useTabStore.getState().activeTabId).toBe(`ws-${name}`);
    expect(takeEditorFocus(`ws-${name}`)).toBe(true);
    expect(screen.queryByRole("textbox", { name: "New File" })).toBeNull();
  });

  it("creates nothing for blanks, and refuses a name the folder holds", async () => {
    bench = openExplorerBench({ "notes/pump.md": "kept" });
    await showSection();
    await bench.user.click(screen.getByRole("button", { name: "New File" }));
    await typeName(screen.getByRole("textbox", { name: "New File" }), "   {Enter}");
    expect(bench.bridge.callsOf("ws_write")).toEqual([]);

    await bench.user.hover(entryRow("notes"));
    await bench.user.click(hover("notes").getByRole("button", { name: "New file in folder" }));
    await settle();
    const inFolder = screen.getByRole("textbox", { name: "New File" });
    expect(inFolder.getAttribute("placeholder")).toBe("filename.md");
    await typeName(inFolder, "pump{Enter}");
    expect(bench.toasts).toEqual(["error: A file named pump.md already exists here. Pick another name."]);
    expect(bench.ws.text("notes/pump.md")).toBe("kept");
  });

  it.each<[string, Record<string, string>, string | undefined, string[]]>([
    ["refuses when the listing fails and the file is there", { "pump.md": "kept" }, "kept", ["error: A file named pump.md already exists here. Pick another name."]],
    ["creates the file when the listing fails and the file is not there", {}, "", []],
  ])("%s", async (_, files, afterwards, toasts) => {
    bench = openExplorerBench(files);
    await showSection();
    bench.ws.failing.set("ws_list", "Input/output error");
    await bench.user.click(screen.getByRole("button", { name: "New File" }));
    await typeName(screen.getByRole("textbox", { name: "New File" }), "pump{Enter}");
    expect(bench.ws.text("pump.md")).toBe(afterwards);
    expect(bench.toasts).toEqual(toasts);
  });

  it("makes a folder under the one chosen, which opens", async () => {
    bench = openExplorerBench({ "notes/": "" });
    await showSection();
    await bench.user.click(hover("notes").getByRole("button", { name: "New folder in folder" }));
    await settle();
    expect(useWorkspaceTreeStore.getState().expandedPaths.has("notes")).toBe(true);
    await typeName(screen.getByRole("textbox", { name: "New Folder" }), " 2026 {Enter}");
    expect(bench.ws.folders.has("notes/2026")).toBe(true);
    expect(entryNames()).toEqual(["notes", "2026"]);
  });

  it("shows one name field at a time; Escape cancels, leaving submits only a changed text, and each submits once", async () => {
    bench = openExplorerBench({ "a.md": "" });
    await showSection();
    await bench.user.click(screen.getByRole("button", { name: "New File" }));
    await bench.user.click(screen.getByRole("button", { name: "New Folder" }));
    expect(screen.queryByRole("textbox", { name: "New File" })).toBeNull();
    await typeName(screen.getByRole("textbox", { name: "New Folder" }), "x{Escape}");
    expect(screen.queryByRole("textbox", { name: "New Folder" })).toBeNull();
    expect(bench.ws.folders.size).toBe(0);

    // Leaving the field with a text submits it once, though Enter follows the blur.
    await bench.user.click(screen.getByRole("button", { name: "New File" }));
    const field = screen.getByRole("textbox", { name: "New File" });
    await typeName(field, "left");
    fireEvent.blur(field);
    fireEvent.keyDown(field, { key: "Enter" });
    await settle();
    expect(bench.bridge.callsOf("ws_write")).toHaveLength(1);
    expect(bench.ws.files.has("left.md")).toBe(true);

    // A rename left unchanged does nothing.
    await bench.user.click(hover("a.md").getByRole("button", { name: "Rename a.md" }));
    fireEvent.blur(screen.getByRole("textbox", { name: "Rename a.md" }));
    await settle();
    expect(bench.bridge.callsOf("ws_rename")).toEqual([]);
  });
});

describe("moves, renames and deletes", () => {
  const drag = (name: string) => {
    const data = new DragData();
    fireEvent.dragStart(entryRow(name), { dataTransfer: data });
    return data;
  };
  const dropOn = async (target: HTMLElement, data: DragData) => {
    fireEvent.dragEnter(target, { dataTransfer: data });
    fireEvent.dragOver(target, { dataTransfer: data });
    fireEvent.drop(target, { dataTransfer: data });
    await settle();
  };
  const listArea = () => screen.getByRole("button", { name: "notes" }).closest("[data-virtuoso-scroller]")!.parentElement as HTMLElement;

  it("does nothing when a folder is dropped onto its own subfolder", async () => {
    bench = openExplorerBench({ "notes/old/a.md": "" });
    open("notes");
    await showSection();
    await dropOn(entryRow("old"), drag("notes"));
    expect(bench.bridge.callsOf("ws_rename")).toEqual([]);
    expect(bench.ws.paths()).toEqual(["notes", "notes/old", "notes/old/a.md"]);
  });

  it("moves a note out of a subfolder onto the top, and its open tab follows", async () => {
    bench = openExplorerBench({ "notes/old/pump.md": "# Pump", "notes/other.md": "" });
    open("notes", "notes/old");
    useTabStore.getState().openTab(workspaceTab("notes/old/pump.md"));
    useTabStore.getState().openTab(workspaceTab("notes/other.md"));
    await showSection();
    await dropOn(listArea(), drag("pump.md"));
    expect(bench.ws.paths()).toEqual(["notes", "notes/old", "notes/other.md", "pump.md"]);
    expect(openTabs()).toEqual([
      ["ws-pump.md", "pump.md"],
      ["ws-notes/other.md", "other.md"],
    ]);
    expect(useTabStore.getState().tabs[0]).toMatchObject({ type: "workspace-file", entityId: "pump.md" });
    // A file entry takes a drop into its own folder; a folder opens when dropped on.
    await dropOn(entryRow("other.md"), drag("pump.md"));
    expect(bench.ws.files.has("notes/pump.md")).toBe(true);
    expect(openTabs()[0]).toEqual(["ws-notes/pump.md", "pump.md"]);
  });

  it("moves a folder with everything under it, and every tab under it follows", async () => {
    bench = openExplorerBench({ "notes/old/a.md": "", "notes/old/b.csv": "", "archive/": "" });
    open("notes");
    useTabStore.getState().openTab(workspaceTab("notes/old/a.md"));
    useTabStore.getState().openTab(workspaceTab("notes/old/b.csv"));
    await showSection();
    await dropOn(entryRow("archive"), drag("old"));
    expect(openTabs()).toEqual([
      ["ws-archive/old/a.md", "a.md"],
      ["ws-archive/old/b.csv", "b.csv"],
    ]);
    expect(useWorkspaceTreeStore.getState().expandedPaths.has("archive")).toBe(true);
  });

  it("ignores drag data naming a path outside the workspace or not in its listing", async () => {
    bench = openExplorerBench({ "notes/a.md": "" });
    await showSection();
    for (const path of ["../other-space/a.md", "notes/../../x", "notes/unlisted.md", "C:/a.md"]) await dropOn(listArea(), namingPath(path));
    expect(bench.bridge.callsOf("ws_rename")).toEqual([]);
  });

  it("renames in place with the tabs following, and deletes after asking with the tabs closing", async () => {
    bench = openExplorerBench({ "notes/pump.md": "", "notes/valve.md": "" });
    open("notes");
    useTabStore.getState().openTab(workspaceTab("notes/pump.md"));
    useTabStore.getState().openTab(workspaceTab("notes/valve.md"));
    await showSection();
    await bench.user.click(hover("pump.md").getByRole("button", { name: "Rename pump.md" }));
    const field = screen.getByRole("textbox", { name: "Rename pump.md" });
    expect(entryRow("notes").getAttribute("draggable")).toBe("true");
    await bench.user.clear(field);
    await typeName(field, "pump-2.md{Enter}");
    expect(bench.ws.files.has("notes/pump-2.md")).toBe(true);
    expect(openTabs()).toEqual([
      ["ws-notes/pump-2.md", "pump-2.md"],
      ["ws-notes/valve.md", "valve.md"],
    ]);

    await bench.user.click(hover("notes").getByRole("button", { name: "Delete notes" }));
    expect(screen.getByRole("alertdialog", { name: 'Delete "notes" and all its contents?' })).toBeTruthy();
    await bench.user.click(screen.getByRole("button", { name: "Delete" }));
    await settle();
    expect(bench.ws.paths()).toEqual([]);
    expect(openTabs()).toEqual([]);
  });

  it("keeps the tabs when the rename fails, with the failure said", async () => {
    bench = openExplorerBench({ "pump.md": "", "valve.md": "" });
    useTabStore.getState().openTab(workspaceTab("pump.md"));
    await showSection();
    await bench.user.click(hover("pump.md").getByRole("button", { name: "Rename pump.md" }));
    const field = screen.getByRole("textbox", { name: "Rename pump.md" });
    await bench.user.clear(field);
    await typeName(field, "valve.md{Enter}");
    expect(bench.toasts).toEqual(["error: Rename failed: Already exists: 11111111-1111-4111-8111-111111111111/valve.md"]);
    expect(openTabs()).toEqual([["ws-pump.md", "pump.md"]]);
  });
});

describe("the right-click menu of an entry", () => {
  const menuItems = () => screen.getAllByRole("menuitem").map((b) => b.textContent);
  const rightClick = (name: string) => fireEvent.contextMenu(entryRow(name), { clientX: 60, clientY: 80 });

  it("offers what the entry's hover buttons offer, and nothing else", async () => {
    bench = openExplorerBench({ "notes/pump.md": "", "manual.pdf": "pdf" });
    await showSection();
    const cases: [string, string[]][] = [
      ["notes", ["New file in folder", "New folder in folder", "Rename", "Delete"]],
      ["manual.pdf", ["Add to knowledge", "Rename", "Delete"]],
    ];
    for (const [name, items] of cases) {
      rightClick(name);
      expect(screen.getByRole("menu", { name: `Actions for ${name}` })).toBeTruthy();
      expect(menuItems()).toEqual(items);
      fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
      expect(screen.queryByRole("menu")).toBeNull();
    }
    open("notes");
    await settle();
    rightClick("pump.md");
    expect(menuItems()).toEqual(["Rename", "Delete"]);
  });

  it("makes a file in the folder, renames, and deletes after the delete button's question", async () => {
    bench = openExplorerBench({ "notes/pump.md": "" });
    await showSection();
    rightClick("notes");
    await bench.user.click(screen.getByRole("menuitem", { name: "New file in folder" }));
    expect(screen.queryByRole("menu")).toBeNull();
    await typeName(document.activeElement as HTMLElement, "valve{Enter}");
    expect(bench.ws.files.has("notes/valve.md")).toBe(true);

    rightClick("pump.md");
    await bench.user.click(screen.getByRole("menuitem", { name: "Rename" }));
    const field = screen.getByRole("textbox", { name: "Rename pump.md" });
    await bench.user.clear(field);
    await typeName(field, "pump-2.md{Enter}");
    expect(bench.ws.files.has("notes/pump-2.md")).toBe(true);

    rightClick("notes");
    await bench.user.click(screen.getByRole("menuitem", { name: "Delete" }));
    expect(screen.getByRole("alertdialog", { name: 'Delete "notes" and all its contents?' })).toBeTruthy();
    await bench.user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(bench.ws.paths().length).toBeGreaterThan(0);
    rightClick("notes");
    await bench.user.click(screen.getByRole("menuitem", { name: "Delete" }));
    await bench.user.click(screen.getByRole("button", { name: "Delete" }));
    await settle();
    expect(bench.ws.paths()).toEqual([]);
  });
});

describe("uploads", () => {
  it("writes dropped files one after another into the folder, over a file of the same name", async () => {
    bench = openExplorerBench({ "plots/a.png": "old" });
    await showSection();
    const files = [new File(["new"], "a.png"), new File(["%PDF"], "manual.pdf")];
    const data = new DragData(files);
    fireEvent.dragOver(entryRow("plots"), { dataTransfer: data });
    fireEvent.drop(entryRow("plots"), { dataTransfer: data });
    await settle();
    expect(bench.bridge.callsOf("ws_write_binary").map((c) => (c.args as { args: { path: string } }).args.path.split("/").slice(1).join("/"))).toEqual([
      "plots/a.png",
      "plots/manual.pdf",
    ]);
    expect(bench.ws.text("plots/a.png")).toBe("new");
  });

  it("takes the picked files into the top folder and says which one failed", async () => {
    bench = openExplorerBench();
    await showSection();
    bench.ws.failing.set("ws_write_binary", "No space left on device");
    await bench.user.upload(screen.getByLabelText("Upload Files", { selector: "input" }), [new File(["x"], "a.txt"), new File(["y"], "b.txt")]);
    await settle();
    expect(bench.toasts).toEqual([
      'error: Could not upload "a.txt": No space left on device',
      'error: Could not upload "b.txt": No space left on device',
    ]);
  });
});

describe("the search", () => {
  it("runs 250 ms after the last key on the trimmed text, leaves hidden entries out, and opens a file", async () => {
    bench = openExplorerBench({ "notes/pump.md": "", "pump-log.csv": "", ".zelt/pump.md": "", "valve.md": "" });
    await showSection();
    const field = screen.getByRole("textbox", { name: "Search workspace files" });
    await bench.user.type(field, " pum");
    await settle(100);
    await bench.user.type(field, "p ");
    await settle(200);
    const searches = () => bench.bridge.callsOf("ws_search").map((c) => (c.args as { args: { query: string } }).args.query).filter((q) => q !== "");
    expect(searches()).toEqual([]);
    await settle(60);
    expect(searches()).toEqual(["pump"]);
    expect(screen.getByText("2 results")).toBeTruthy();
    expect(screen.getByText("notes/pump.md")).toBeTruthy();
    await bench.user.click(screen.getByRole("button", { name: /pump-log\.csv/ }));
    expect(openTabs()).toEqual([["ws-pump-log.csv", "pump-log.csv"]]);
  });

  it("says when nothing matched, and the clear button brings the tree back", async () => {
    bench = openExplorerBench({ "valve.md": "" });
    await showSection();
    await bench.user.type(screen.getByRole("textbox", { name: "Search workspace files" }), "pump");
    await settle(250);
    expect(screen.getByText('No results for "pump"')).toBeTruthy();
    await bench.user.click(screen.getByRole("button", { name: "Clear the search" }));
    expect(entryNames()).toEqual(["valve.md"]);
  });
});
