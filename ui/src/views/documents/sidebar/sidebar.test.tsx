// The sidebar's sections: the documents under their machines with the filter
// and the reading dots, the knowledge search with its counts and its handoff
// to the graph, the System Index list and the Search section.
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useGraphStore } from "../../../foundation/stores/graphStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { consumePendingIndexFocus } from "../../../knowledge/index/indexFocus";
import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import { insertNode, insertRow } from "../../../test/fixtures";
import { DOCUMENTS_TEXTS, INDEX_TEXTS, SEARCH_TEXTS } from "../shared/texts";
import { addMachine, closeDocumentsBench, draw, insertDocument, ME, openDocumentsBench } from "../testing/documentsBench";
import { DocumentsSection } from "./DocumentsSection";
import { KnowledgeSection } from "./KnowledgeSection";
import { SearchSection } from "./SearchSection";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;

beforeEach(() => {
  ({ db } = openDocumentsBench());
});
afterEach(() => {
  useGraphStore.getState().resetForSpace();
  closeDocumentsBench();
});

const groups = () =>
  [...document.querySelectorAll(".document-group")].map((g) => [g.getAttribute("aria-label"), [...g.querySelectorAll(".document-row-name")].map((n) => n.textContent)]);

function seedDocuments(): void {
  addMachine(db, "stage", "Wafer stage", {}, "2026-01-02T00:00:00.000Z");
  addMachine(db, "vacuum", "Vacuum system", {}, "2026-01-01T00:00:00.000Z");
  addMachine(db, "idle", "Idle machine", {}, "2026-01-03T00:00:00.000Z");
  const question = (q: string, extra = {}) => ({ id: q, question: q, ...extra });
  insertDocument(db, { id: "d1", original_name: "Vacuum PUMP manual.pdf", equipment_key: "vacuum", created_at: "2026-03-04T10:00:00Z", status: "failed" });
  insertDocument(db, { id: "d2", original_name: "Stage service guide.pdf", equipment_key: "stage", created_at: "2026-03-05T10:00:00Z", status: "extracting" });
  insertDocument(db, {
    id: "d3", original_name: "Loose notes.pdf", created_at: "2026-02-11T10:00:00Z", status: "active",
    structure_map: { sections: [], clarify_questions: [question("a"), question("b"), question("c", { answered: true })] },
  });
  insertDocument(db, { id: "d4", original_name: "Old pump sheet.pdf", equipment_key: "gone-machine", created_at: "2026-01-20T10:00:00Z", status: "active" });
}

describe("DocumentsSection", () => {
  it("groups the documents by machine in registry order, with the unassigned ones last", async () => {
    seedDocuments();
    draw(<DocumentsSection />);
    await waitFor(() => expect(groups()).toHaveLength(3));
    expect(groups()).toEqual([
      ["Vacuum system", ["Vacuum PUMP manual.pdf"]],
      ["Wafer stage", ["Stage service guide.pdf"]],
      ["Unassigned", ["Loose notes.pdf", "Old pump sheet.pdf"]],
    ]);
    const loose = screen.getByText("Loose notes.pdf").closest("li")!;
    expect(within(loose).getByText("Feb 11")).toBeTruthy();
    expect(within(loose).getByText("2 open").getAttribute("title")).toBe(DOCUMENTS_TEXTS.openTip);
  });

  it("keeps what the filter names 300 ms after the last key, whatever the case", async () => {
    seedDocuments();
    draw(<DocumentsSection />);
    await waitFor(() => expect(groups()).toHaveLength(3));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(screen.getByPlaceholderText(DOCUMENTS_TEXTS.filter), { target: { value: "pu" } });
    await act(async () => vi.advanceTimersByTime(200));
    fireEvent.change(screen.getByPlaceholderText(DOCUMENTS_TEXTS.filter), { target: { value: "pump" } });
    await act(async () => vi.advanceTimersByTime(299));
    expect(groups()).toHaveLength(3);
    await act(async () => vi.advanceTimersByTime(1));
    expect(groups()).toEqual([
      ["Vacuum system", ["Vacuum PUMP manual.pdf"]],
      ["Unassigned", ["Old pump sheet.pdf"]],
    ]);
    fireEvent.change(screen.getByPlaceholderText(DOCUMENTS_TEXTS.filter), { target: { value: "turbo" } });
    await act(async () => vi.advanceTimersByTime(300));
    expect(screen.getByText('No documents match "turbo"')).toBeTruthy();
  });

  it("shows how each reading stands: here now, failed, paused", async () => {
    seedDocuments();
    vi.spyOn(extractionManager, "isRunning").mockImplementation((id) => id === "d3");
    draw(<DocumentsSection />);
    await waitFor(() => expect(groups()).toHaveLength(3));
    const dot = (name: string) => screen.getByText(name).closest("li")!.querySelector(".state-dot")?.getAttribute("title") ?? null;
    expect(dot("Vacuum PUMP manual.pdf")).toBe("Reading failed; open to retry");
    expect(dot("Stage service guide.pdf")).toBe("Reading paused; open the document to continue");
    expect(dot("Loose notes.pdf")).toBe("Reading now");
    expect(dot("Old pump sheet.pdf")).toBeNull();
  });

  it("says when there is nothing, and opens a document, an upload tab, and deletes from a row", async () => {
    const view = draw(<DocumentsSection />);
    await screen.findByText(DOCUMENTS_TEXTS.none);
    expect(screen.getByText(DOCUMENTS_TEXTS.noneHint)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: DOCUMENTS_TEXTS.upload }));
    expect(useTabStore.getState().tabs.map((t) => [t.type, t.title])).toEqual([["upload", "Upload document"]]);
    view.unmount();

    seedDocuments();
    useTabStore.setState({ tabs: [], activeTabId: null });
    const { queryClient } = await import("../../../foundation/data");
    queryClient.clear();
    draw(<DocumentsSection />);
    await waitFor(() => expect(groups()).toHaveLength(3));
    fireEvent.click(screen.getByText("Loose notes.pdf"));
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.entityId, t.title])).toEqual([["doc-d3", "kb-document", "d3", "Loose notes.pdf"]]);
    fireEvent.click(within(screen.getByText("Loose notes.pdf").closest("li")!).getByRole("button", { name: "Delete" }));
    expect(screen.getByText('Delete "Loose notes.pdf" and all its extracted data?')).toBeTruthy();
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByText("Loose notes.pdf")).toBeNull());
    expect(db.prepare("SELECT count(*) FROM kb_documents WHERE id = 'd3'").pluck().get()).toBe(0);
    expect(useTabStore.getState().tabs).toEqual([]);
  });
});

function seedNodes(n: number, word = "pump"): void {
  for (let i = 0; i < n; i++) insertNode(db, { id: `n${i}`, title: `Backing ${word} ${i}`, content: `The ${word} number ${i} runs.`, status: "approved" });
}

describe("KnowledgeSection", () => {
  it("shows the top 15 of 100+ matches when the search hits its limit", async () => {
    seedNodes(120);
    draw(<KnowledgeSection />);
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.knowledgeField), { target: { value: "pump" } });
    await screen.findByText("Top 15 of 100+ matches", {}, { timeout: 3000 });
    expect(document.querySelectorAll(".search-hit")).toHaveLength(15);
    expect(screen.getAllByText(/% match$/)[0].getAttribute("title")).toBe("Search relevance (not node confidence)");
  });

  it("counts a short list, names an empty one, and hands the query to a loaded graph", async () => {
    seedNodes(3);
    useGraphStore.setState({ rawData: { nodes: [], edges: [] } as never });
    const handed = vi.spyOn(useGraphStore.getState(), "setSearchQuery");
    draw(<KnowledgeSection />);
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.knowledgeField), { target: { value: " pump " } });
    await screen.findByText("Results (3)", {}, { timeout: 3000 });
    expect(handed).toHaveBeenCalledWith("pump");
    // The graph's search cleared there clears the field.
    act(() => useGraphStore.getState().clearSearch());
    expect((screen.getByPlaceholderText(SEARCH_TEXTS.knowledgeField) as HTMLInputElement).value).toBe("");
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.knowledgeField), { target: { value: "gearbox" } });
    await screen.findByText('No results for "gearbox"', {}, { timeout: 3000 });
  });

  it("lists the System Indexes without a query, and opens one at its machine", async () => {
    const view = draw(<KnowledgeSection />);
    await screen.findByText(INDEX_TEXTS.empty);
    view.unmount();
    const { queryClient } = await import("../../../foundation/data");
    queryClient.clear();
    addMachine(db, "acme-bw300", "Line 3 etcher");
    insertRow(db, "knowledge_indexes", {
      id: "ix1", org_id: ME, equipment_key: "acme-bw300", index_key: "root", parent_key: null, title: "Line 3 etcher",
      display_name: "Line 3 etcher", content_md: "# Line 3 etcher", updated_at: "2026-03-09T08:00:00Z",
    });
    draw(<KnowledgeSection />);
    const row = await screen.findByRole("button", { name: /Line 3 etcher/ });
    expect(within(row).getByText("Mar 9")).toBeTruthy();
    fireEvent.click(row);
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.title])).toEqual([["system-index", "system-index", "System Index"]]);
    expect(consumePendingIndexFocus()?.key).toBe("acme-bw300");
  });
});

describe("SearchSection", () => {
  it("searches as typed and shows the start of each content", async () => {
    insertNode(db, { id: "long", title: "Seal kit", content: `${"x".repeat(130)} seal`, status: "approved" });
    draw(<SearchSection />);
    expect(screen.getByText(SEARCH_TEXTS.hint)).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.everythingField), { target: { value: "seal" } });
    await screen.findByText("1 result", {}, { timeout: 3000 });
    expect(screen.getByText(`${"x".repeat(120)}...`)).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.everythingField), { target: { value: "gearbox" } });
    await screen.findByText(SEARCH_TEXTS.none, {}, { timeout: 3000 });
  });

  it("tells two hits with the same title apart by document and page, and gives them the same match", async () => {
    insertDocument(db, { id: "m1", original_name: "Pump manual.pdf" });
    insertDocument(db, { id: "m2", original_name: "Pump service guide.pdf" });
    insertNode(db, { id: "p1", title: "Pump-down procedure", content: "Close the vent valve.", document_id: "m1", source_page_start: 12, status: "approved" });
    insertNode(db, { id: "p2", title: "Pump-down procedure", content: "Close the vent valve.", document_id: "m2", source_page_start: 3, status: "approved" });
    insertNode(db, { id: "p3", title: "Vent valve", content: "The vent valve opens last.", status: "approved" });
    draw(<SearchSection />);
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.everythingField), { target: { value: "vent valve" } });
    await screen.findByText("Pump manual.pdf · p.12", {}, { timeout: 3000 });
    expect(screen.getByText("Pump service guide.pdf · p.3")).toBeTruthy();
    const hits = [...document.querySelectorAll(".search-hit")];
    const twins = hits.filter((h) => h.querySelector(".search-hit-title")?.textContent === "Pump-down procedure");
    expect(new Set(twins.map((h) => h.querySelector(".search-hit-score")?.textContent)).size).toBe(1);
    // A title no other hit has needs no place.
    const single = hits.find((h) => h.querySelector(".search-hit-title")?.textContent === "Vent valve")!;
    expect(single.querySelector(".search-hit-place")).toBeNull();
  });

  it("says Top 100 matches at its limit", async () => {
    seedNodes(110, "valve");
    draw(<SearchSection />);
    fireEvent.change(screen.getByPlaceholderText(SEARCH_TEXTS.everythingField), { target: { value: "valve" } });
    await screen.findByText(SEARCH_TEXTS.top100, {}, { timeout: 3000 });
  });
});
