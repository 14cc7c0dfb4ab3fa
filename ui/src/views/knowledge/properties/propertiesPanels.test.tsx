// The panel at the right of the window, per tab kind: a node's confidence,
// source and links, a workspace file's facts and outline, else nothing.
import { fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { formatDateTime } from "../../../foundation/data";
import { PropertyPanel } from "../../../foundation/shell/frame/PropertyPanel";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { insertDocument, insertLink, insertNode, ME } from "../../../test/fixtures";
import { button, closeKnowledgeViewBench, openKnowledgeViewBench, openedTab, renderView, settle, type KnowledgeViewBench } from "../testing/knowledgeViewBench";
import { registerKnowledgeViews } from "../registerKnowledgeViews";
import { fileSize, markdownOutline } from "./propertiesTexts";

let bench: KnowledgeViewBench;
beforeEach(() => {
  bench = openKnowledgeViewBench();
  registerKnowledgeViews();
});
afterEach(() => closeKnowledgeViewBench());

describe("the properties panel", () => {
  it("shows a node's confidence, where it was read, its document and its links", async () => {
    insertDocument(bench.db, { id: "d1", original_name: "Pump manual.pdf" });
    insertNode(bench.db, { id: "n1", title: "Purge valve", confidence: 0.62, source_section: "4.2 Purge", source_page_start: 12, source_page_end: 14, document_id: "d1" });
    insertNode(bench.db, { id: "n2", title: "Purge line" });
    insertLink(bench.db, { id: "l1", source_node_id: "n2", target_node_id: "n1", link_type: "part_of" });
    openedTab({ id: "kb-node-n1", type: "kb-node", entityId: "n1", title: "Purge valve" });
    renderView(<PropertyPanel />);
    await settle();
    expect(screen.getByRole("complementary", { name: "Properties panel" })).toBeTruthy();
    expect(screen.getByText("62%")).toBeTruthy();
    expect((document.querySelector(".prop-bar-fill") as HTMLElement).className).toContain("medium");
    expect(screen.getByText("4.2 Purge")).toBeTruthy();
    expect(screen.getByText("Page 12-14")).toBeTruthy();
    expect(screen.getByText("Related (1)")).toBeTruthy();
    fireEvent.click(button("View document")!);
    expect(useTabStore.getState().tabs.map((t) => [t.type, t.entityId])).toContainEqual(["kb-document", "d1"]);
  });

  it("shows a workspace file's path, size, last change and the outline of a note", async () => {
    bench.bridge
      .on("ws_mkdir", () => null)
      .on("ws_list", () => ({ root: "/data/workspace", entries: [{ name: "pump.md", path: `${ME}/notes/pump.md`, is_dir: false, size: 2150, modified_at: "2026-03-04T10:00:00Z" }] }))
      .on("ws_read", () => ({ content: "# Pump\n\n## Start\n\n```\n# not a heading\n```\n\n### Spin-up\n", size: 2150, modified_at: "" }));
    openedTab({ id: "ws-notes/pump.md", type: "workspace-file", entityId: "notes/pump.md", title: "pump.md" });
    renderView(<PropertyPanel />);
    await settle();
    expect(screen.getByText("notes/pump.md")).toBeTruthy();
    expect(screen.getByText("2.1 KB")).toBeTruthy();
    expect(screen.getByText(formatDateTime("2026-03-04T10:00:00Z"))).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((l) => [l.textContent, l.style.paddingLeft, l.title])).toEqual([
      ["Pump", "0px", "Pump"],
      ["Start", "10px", "Start"],
      ["Spin-up", "20px", "Spin-up"],
    ]);
  });

  it("writes -- for the size and the last change of a file its folder does not list, and has no outline but for notes", async () => {
    bench.bridge.on("ws_mkdir", () => null).on("ws_list", () => ({ root: "/data/workspace", entries: [] }));
    openedTab({ id: "ws-logs/run.csv", type: "workspace-view", entityId: "logs/run.csv", title: "run.csv" });
    renderView(<PropertyPanel />);
    await settle();
    expect(screen.getByText("logs/run.csv")).toBeTruthy();
    expect(screen.getAllByText("--")).toHaveLength(2);
    expect(screen.queryByText("Outline")).toBeNull();
  });

  it("says No selection for a tab whose kind has no panel", async () => {
    openedTab({ id: "investigation-c1", type: "investigation", entityId: "c1", title: "c1" });
    renderView(<PropertyPanel />);
    expect(screen.getByText("No selection")).toBeTruthy();
  });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [5 * 1024 * 1024 + 100_000, "5.1 MB"],
  ])("gives %i bytes as %s", (bytes, text) => {
    expect(fileSize(bytes)).toBe(text);
  });

  it("reads a note's headings outside fenced code", () => {
    expect(markdownOutline("## A\n~~~\n# B\n~~~\n#C\n#### D ##")).toEqual([
      { level: 2, text: "A" },
      { level: 4, text: "D" },
    ]);
  });
});
