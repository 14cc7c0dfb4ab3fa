// The strip of documents not in the knowledge base, judged by content: hidden
// when every document file has its document, the computer that read one
// elsewhere with its pull, and the hand-over of the others.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useSyncStore } from "../../foundation/stores/syncStore";
import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import { insertDocument, TEAM } from "../../test/fixtures";
import { contentHash } from "../../test/scriptedWorkspace";
import { shown } from "../spaces/testing/recordedToasts";
import { DragData } from "./testing/dragData";
import { closeExplorerBench, openExplorerBench, openTabs, settle, showSection, type ExplorerBench } from "./testing/explorerBench";

vi.mock("sonner", () => import("../spaces/testing/recordedToasts"));

let bench: ExplorerBench;
afterEach(() => {
  closeExplorerBench();
  useSyncStore.setState({ running: false, lastError: null });
});

const strip = () => screen.queryByRole("region", { name: /not in the knowledge base$/ });
const stripRows = () => within(strip()!).getAllByRole("listitem").map((li) => li.textContent);

async function openStrip() {
  await bench.user.click(within(strip()!).getByRole("button", { name: /not in the knowledge base$/ }));
}

describe("the strip", () => {
  it("is hidden when every document file has its document, whatever the file is called", async () => {
    bench = openExplorerBench({ "manuals/pump.pdf": "PUMP", "renamed copy.docx": "VALVE", "note.md": "" });
    insertDocument(bench.db, { id: "d1", original_name: "Pump manual.pdf", file_hash: contentHash("PUMP") });
    insertDocument(bench.db, { id: "d2", original_name: "valve.docx", file_hash: contentHash("VALVE") });
    await showSection();
    expect(bench.bridge.callsOf("file_hash")).toHaveLength(2);
    expect(strip()).toBeNull();
  });

  it("names the computer that read a file already, and Pull runs the space's pull cycle and reads the strip again", async () => {
    bench = openExplorerBench({ "manuals/pump.pdf": "PUMP", "valve.xlsx": "VALVE", ".attachments/hidden.pdf": "H" });
    bench.bridge.on("sync_find_document_by_hash", ({ args }: { args: { hash: string } }) =>
      args.hash === contentHash("PUMP") ? { local: null, remote: [{ machine_name: "Lab PC", original_name: "Pump manual.pdf" }] } : { local: null, remote: [] },
    );
    bench.bridge.on("git_sync_run", () => ({ import: { changed: true } })).on("git_sync_status", () => ({ space_id: bench.ws.space }));
    await showSection();
    expect(screen.getByRole("button", { name: "2 documents here are not in the knowledge base" }).getAttribute("aria-expanded")).toBe("false");
    await openStrip();
    expect(stripRows()).toEqual(["manuals/pump.pdf (read on Lab PC)Pull", "valve.xlsxAdd"]);

    const listingsBefore = bench.bridge.callsOf("ws_search").length;
    await bench.user.click(screen.getByRole("button", { name: "Pull the knowledge read from Pump manual.pdf" }));
    await settle();
    expect(bench.bridge.callsOf("git_sync_run").map((c) => c.args)).toEqual([{ args: { org_id: bench.ws.space, mode: "pull" } }]);
    expect(bench.bridge.callsOf("ws_search").length).toBe(listingsBefore + 1);
    // Hashes are kept by path, size and time: the unchanged files are not hashed again.
    expect(bench.bridge.callsOf("file_hash")).toHaveLength(2);
  });

  it("says another machine when the computer's name is not known, and lists at most 50", async () => {
    const files: Record<string, string> = {};
    for (let i = 0; i < 52; i++) files[`scans/s${String(i).padStart(2, "0")}.pdf`] = `scan ${i}`;
    bench = openExplorerBench(files);
    bench.bridge.on("sync_find_document_by_hash", () => ({ local: null, remote: [{ machine_name: null, original_name: "scan.pdf" }] }));
    await showSection();
    await openStrip();
    const rows = stripRows();
    expect(rows).toHaveLength(51);
    expect(rows[0]).toBe("scans/s00.pdf (read on another machine)Pull");
    expect(rows[50]).toBe("and 2 more");
  });

  it("Add hands the file to the knowledge base and opens its document; the strip and the tree then know it", async () => {
    bench = openExplorerBench({ "manuals/pump.pdf": "PUMP" });
    useWorkspaceTreeStore.setState({ expandedPaths: new Set(["manuals"]) });
    await showSection();
    await openStrip();
    await bench.user.click(within(strip()!).getByRole("button", { name: "Add pump.pdf to knowledge" }));
    await settle();
    const row = bench.db.prepare("SELECT id, original_name, file_hash, status FROM kb_documents").get() as Record<string, string>;
    expect(row).toMatchObject({ original_name: "pump.pdf", file_hash: contentHash("PUMP"), status: "uploaded" });
    expect(openTabs()).toEqual([[`doc-${row.id}`, "pump.pdf"]]);
    expect(strip()).toBeNull();
    expect(screen.getByText("KB")).toBeTruthy();
  });

  it("drops an outcome that arrives after the user switched spaces", async () => {
    bench = openExplorerBench({ "manuals/pump.pdf": "PUMP" });
    useWorkspaceTreeStore.setState({ expandedPaths: new Set(["manuals"]) });
    await showSection();
    await openStrip();
    const lookUps = bench.bridge.callsOf("sync_find_document_by_hash").length;
    let answer: (value: unknown) => void = () => {};
    bench.bridge.on("sync_find_document_by_hash", () => new Promise((resolve) => (answer = resolve)));
    await bench.user.click(within(strip()!).getByRole("button", { name: "Add pump.pdf to knowledge" }));
    await settle();
    // The tree's button for the same file starts nothing while the first hand-over runs.
    const treeButton = screen.getAllByRole("button", { name: "Add pump.pdf to knowledge" }).find((b) => !strip()!.contains(b))!;
    await bench.user.click(treeButton);
    await settle();
    expect(bench.bridge.callsOf("sync_find_document_by_hash")).toHaveLength(lookUps + 1);
    act(() => useSpaceStore.getState().setCurrentSpace(TEAM, "team"));
    answer({ local: { document_id: "d9", original_name: "Pump manual.pdf" }, remote: [] });
    await settle();
    expect(bench.toasts).toEqual([]);
    expect(openTabs()).toEqual([]);
    expect(useWorkspaceTreeStore.getState().publishedPaths.size).toBe(0);
  });
});

describe("the strip after changes", () => {
  it("reads again after an upload or a delete", async () => {
    bench = openExplorerBench({ "notes/a.md": "" });
    await showSection();
    expect(strip()).toBeNull();
    const list = screen.getByRole("button", { name: "notes" }).closest("[data-virtuoso-scroller]")!.parentElement!;
    const data = new DragData([new File(["%PDF"], "scan.pdf")]);
    fireEvent.drop(list, { dataTransfer: data });
    await settle();
    expect(screen.getByRole("button", { name: "1 document here is not in the knowledge base" })).toBeTruthy();
    const row = screen.getByRole("button", { name: "scan.pdf" }).closest("[data-path]") as HTMLElement;
    await bench.user.click(within(row).getByRole("button", { name: "Delete scan.pdf" }));
    await bench.user.click(screen.getByRole("button", { name: "Delete" }));
    await settle();
    expect(strip()).toBeNull();
  });
});

describe("a hand-over from the tree", () => {
  it.each<[string, unknown, string[]]>([
    ["known here", { local: { document_id: "d7", original_name: "Pump manual.pdf" }, remote: [] }, ['message: Already in your knowledge base as "Pump manual.pdf".']],
    [
      "read on another computer",
      { local: null, remote: [{ machine_name: "", original_name: "Pump manual.pdf" }] },
      ['message: Already read on another machine as "Pump manual.pdf". Pull to bring that knowledge here.'],
    ],
    ["failing", "disk I/O error", ['error: Could not add "pump.pdf": disk I/O error']],
  ])("says when the file is %s", async (_, answer, toasts) => {
    bench = openExplorerBench({ "pump.pdf": "PUMP" });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await showSection();
    bench.bridge.on("sync_find_document_by_hash", () => {
      if (typeof answer === "string") throw answer;
      return answer;
    });
    bench.bridge.on("plugin:fs|write_file", () => {
      throw "disk I/O error";
    });
    bench.bridge.on("file_delete", () => null);
    const row = screen.getByRole("button", { name: "pump.pdf" }).closest("[data-path]") as HTMLElement;
    await bench.user.click(within(row).getByRole("button", { name: "Add pump.pdf to knowledge" }));
    await settle();
    expect(bench.toasts).toEqual(toasts);
    const open = shown[0]?.action;
    if (open) {
      expect(open.label).toBe("Open");
      act(() => open.onClick());
      expect(openTabs()).toEqual([["doc-d7", "Pump manual.pdf"]]);
    }
  });
});
