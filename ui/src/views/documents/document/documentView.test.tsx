// The document tab and its properties: the states before the row is there,
// the header and file facts, the knowledge read from it, deleting it, a tab
// asked to show a page, and the details panel beside it.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore, type Tab } from "../../../foundation/stores/tabStore";
import { insertLink, insertNode, insertRow, TEAM } from "../../../test/fixtures";
import { confidenceLevel, ConfidenceBadge } from "../shared/ConfidenceBadge";
import { DETAILS_TEXTS, DOCUMENT_TEXTS } from "../shared/texts";
import { addMachine, closeDocumentsBench, draw, insertDocument, openDocumentsBench } from "../testing/documentsBench";
import { DocumentDetailsPanel } from "./DocumentDetailsPanel";
import { DocumentView } from "./DocumentView";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;
let bridge: FakeBridge;

beforeEach(() => {
  ({ db, bridge } = openDocumentsBench());
  bridge.on("file_open_native", () => null).on("doc_read_units", () => ({ total_units: 6 }));
});
afterEach(closeDocumentsBench);

function openTab(id: string, metadata?: Tab["metadata"]): Tab {
  useTabStore.getState().openTab({ id: `doc-${id}`, type: "kb-document", entityId: id, title: id, ...(metadata ? { metadata } : {}) });
  return useTabStore.getState().tabs.find((t) => t.id === `doc-${id}`)!;
}

function seedRead(): void {
  addMachine(db, "acme-bw300", "Line 3 etcher");
  insertDocument(db, {
    id: "d1", original_name: "Pump manual.pdf", filename: "d1_Pump_manual.pdf", file_size: 2560, status: "active", document_type: "service_manual",
    ai_classification_confidence: 0.874, equipment_key: "acme-bw300", page_count: 6, extraction_state: "partial", deep_read_ranges: [[1, 4]], doc_kind: "manual",
    structure_map: {
      sections: [{ title: "Vacuum", page_start: 1, page_end: 4, kind: "procedure" }, { title: "Stage", page_start: 5, page_end: 6, kind: "procedure" }],
      identity: { vendor: "Acme", equipment: "Etcher", model: "BW300" },
      clarify_questions: [{ id: "a", question: "Open?" }, { id: "b", question: "Done?", answered: true }, { id: "c", question: "Read?", self_answered: true }],
    },
  });
  insertRow(db, "kb_extraction_jobs", { id: "j1", org_id: null, document_id: "d1", status: "completed", progress: 1, nodes_extracted: 3, started_at: "2026-03-01T10:00:00Z" });
  insertNode(db, { id: "n-late", title: "Stage limit", node_type: "reference_data", document_id: "d1", source_page_start: 5, source_section: "Stage", status: "approved" });
  insertNode(db, { id: "n-early", title: "Turbo pump", node_type: "component", document_id: "d1", source_page_start: 2, source_section: "Vacuum", status: "approved", verified_by_user: true });
  insertNode(db, { id: "n-gone", title: "Archived", document_id: "d1", status: "archived" });
  insertLink(db, { id: "l1", source_node_id: "n-early", target_node_id: "n-late" });
}

describe("DocumentView", () => {
  it("says when the document is missing or in another space", async () => {
    const view = draw(<DocumentView tab={openTab("nope")} />);
    await screen.findByText(DOCUMENT_TEXTS.notFound);
    expect(screen.getByRole("heading", { name: "Document" })).toBeTruthy();
    view.unmount();
    insertRow(db, "organizations", { id: TEAM, name: "Etch", slug: "etch", kind: "team" });
    insertDocument(db, { id: "theirs", org_id: TEAM });
    draw(<DocumentView tab={openTab("theirs")} />);
    await screen.findByText(DOCUMENT_TEXTS.otherSpace);
  });

  it("shows the header, the file facts, the reading and the knowledge in page order", async () => {
    seedRead();
    draw(<DocumentView tab={openTab("d1")} />);
    await screen.findByRole("heading", { name: "Pump manual.pdf" });
    expect(screen.getByText("Read · service manual")).toBeTruthy();
    expect(screen.getByText("Size: 2.5 KB")).toBeTruthy();
    expect(screen.getByText("AI Confidence: 87%")).toBeTruthy();
    expect(screen.getByText("Read 4 of 6 pages")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Read the remaining 2 pages" })).toBeTruthy();
    await screen.findByText("Knowledge from this document (2)");
    const rows = [...document.querySelectorAll(".knowledge-row")].map((r) => r.textContent);
    expect(rows).toEqual(["Turbo pumpVacuum · p.2verifiedcomponent", "Stage limitStage · p.5reference data"]);
    fireEvent.click(screen.getByText("Turbo pump"));
    expect(useTabStore.getState().tabs.at(-1)).toMatchObject({ id: "kb-node-n-early", type: "kb-node", title: "Turbo pump" });
    expect(screen.getByText("Help me get this right (1)")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Open in System App" }));
    expect(bridge.callsOf("file_open_native")[0].args).toEqual({ args: { path: "/docs/d1.pdf" } });
  });

  it("shows 30 of its knowledge, then all on request", async () => {
    insertDocument(db, { id: "d1", status: "active" });
    for (let i = 0; i < 34; i++) insertNode(db, { id: `n${i}`, title: `Node ${String(i).padStart(2, "0")}`, document_id: "d1", source_page_start: i + 1, status: "approved" });
    draw(<DocumentView tab={openTab("d1")} />);
    await screen.findByText("Knowledge from this document (34)");
    expect(document.querySelectorAll(".knowledge-row")).toHaveLength(30);
    fireEvent.click(screen.getByRole("button", { name: "Show all 34" }));
    expect(document.querySelectorAll(".knowledge-row")).toHaveLength(34);
    fireEvent.click(screen.getByRole("button", { name: "Show fewer" }));
    expect(document.querySelectorAll(".knowledge-row")).toHaveLength(30);
  });

  it("opens at the page the tab asks for, with the preview open", async () => {
    seedRead();
    draw(<DocumentView tab={openTab("d1", { scrollToPage: 5 })} />);
    await screen.findByText("Viewing source for: Page 5");
    expect(screen.getByRole("button", { name: "Hide Preview" })).toBeTruthy();
    await waitFor(() => expect(document.querySelectorAll(".page-viewer .page-sheet")).toHaveLength(6));
    expect(document.querySelector(".page-sheet.target")?.getAttribute("data-page")).toBe("5");
  });

  it("deletes the document with its knowledge, keeps the stored file, and closes its tab", async () => {
    seedRead();
    useSpaceStore.getState().setCurrentSpace(useSpaceStore.getState().orgId, "team");
    draw(<DocumentView tab={openTab("d1")} />);
    fireEvent.click(await screen.findByRole("button", { name: "Delete Document" }));
    const dialog = screen.getByRole("alertdialog");
    expect(within(dialog).getByText('Delete "Pump manual.pdf" and all its extracted data?')).toBeTruthy();
    expect(within(dialog).getByText("This removes it for everyone in the team.")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(useTabStore.getState().tabs).toEqual([]));
    const left = db.prepare("SELECT (SELECT count(*) FROM kb_documents) + (SELECT count(*) FROM kb_nodes) + (SELECT count(*) FROM kb_links) + (SELECT count(*) FROM kb_extraction_jobs)").pluck().get();
    expect(left).toBe(0);
    expect(bridge.callsOf("file_delete")).toEqual([]);
  });

  it("reads a note's text on request", async () => {
    bridge.on("file_extract_text", () => ({ text: "# Seal change\nUse kit B.", pages: 1 }));
    insertDocument(db, { id: "n1", original_name: "Seal change.md", mime_type: "text/markdown", status: "active" });
    draw(<DocumentView tab={openTab("n1")} />);
    fireEvent.click(await screen.findByRole("button", { name: "View Note" }));
    await screen.findByRole("heading", { name: "Seal change" });
    expect(screen.getByText("(0.0K chars)", { exact: false }).textContent).toBe(" (0.0K chars)");
    expect(screen.queryByRole("button", { name: "Preview Document" })).toBeNull();
  });
});

describe("DocumentDetailsPanel", () => {
  it("shows nothing selected without a document tab", () => {
    draw(<DocumentDetailsPanel />);
    expect(screen.getByText(DETAILS_TEXTS.none)).toBeTruthy();
  });

  it("sums up the file, its machine, its reading, its questions and its structure", async () => {
    seedRead();
    openTab("d1");
    draw(<DocumentDetailsPanel />);
    await screen.findByText("manual");
    expect(screen.getByText("3 KB, 6 pages")).toBeTruthy();
    await screen.findByText(/^Uploaded by me on /);
    const machine = screen.getByRole("button", { name: "Line 3 etcher" });
    expect(machine.getAttribute("title")).toBe("Show Line 3 etcher in the Knowledge section");
    expect(screen.getByText("This document is about: Acme BW300")).toBeTruthy();
    await screen.findByText("2 nodes, 1 link");
    expect(screen.getByText("4 of 6 pages read in depth")).toBeTruthy();
    expect(screen.getByText("1 open, 1 answered, 1 answered by the document")).toBeTruthy();
    expect(screen.getByText("2 sections mapped")).toBeTruthy();
    fireEvent.click(machine);
    const { useUIStore } = await import("../../../foundation/stores/uiStore");
    expect(useUIStore.getState().activeSection).toBe("knowledge");
  });
});

describe("ConfidenceBadge", () => {
  it.each([
    [0.95, "high", "95%"],
    [0.8, "high", "80%"],
    [0.5, "medium", "50%"],
    [0.49, "low", "49%"],
  ])("%f", (c, level, text) => {
    expect(confidenceLevel(c)).toBe(level);
    const view = draw(<ConfidenceBadge confidence={c} />);
    expect(view.container.textContent).toBe(text);
    view.unmount();
  });

  it("shows nothing without a confidence", () => {
    expect(draw(<ConfidenceBadge confidence={null} />).container.textContent).toBe("");
  });
});
