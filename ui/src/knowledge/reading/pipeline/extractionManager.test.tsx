import { act, renderHook } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useDocumentReading, setDocumentReadingHook } from "../../../foundation/shell/frame/frameSlots";
import { useOnboardingStore } from "../../../foundation/stores/onboardingStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import type { FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { count, insertDocument, insertRow, ME, signOut } from "../../../test/fixtures";
import { addMachine } from "../../spine/testing/spineTestTree";
import { callsOf, endScriptedReadingModel } from "../../testing/scriptedReadings";
import { useDocumentBeingRead } from "./extractionHooks";
import { ALREADY_READING, extractionManager, INTERRUPTED_MESSAGE, resetExtractionManagerForTests } from "./extractionManager";
import { lazyDeepReadRegion } from "./lazyDeepReadRegion";
import { deepRead, openReadingBench, pages, type ReadingBench, skimWindow, synthesis, withClock } from "./testing/readingTestDocument";
import { runExtractionPipelineV2 } from "./runExtractionPipelineV2";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;
let bench: ReadingBench;

beforeEach(() => {
  ({ db, bridge, model, bench } = openReadingBench());
  resetExtractionManagerForTests();
  useOnboardingStore.setState({ chatAutoOpened: false });
  useUIStore.setState({ chatPanelOpen: false });
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
});
afterEach(() => {
  setDocumentReadingHook(null);
  vi.useRealTimers();
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

/** A three-page manual the scripted model reads in one window and one batch. */
function manual(id: string): string {
  const path = bench.document(id, { units: pages(3) });
  model.answer(skimWindow([{ title: "Vacuum", page_start: 1, page_end: 3 }]), synthesis(), deepRead([{ title: `Pump of ${id}` }]));
  return path;
}

describe("extractionManager", () => {
  it("refuses a second start of a document being read, and tells subscribers and the settle hook", async () => {
    const path = manual("manual");
    const seen: string[] = [];
    extractionManager.subscribe(() => seen.push(`${extractionManager.get("manual")?.status}:${extractionManager.get("manual")?.step}`));
    const settled = vi.fn();
    extractionManager.setOnSettled(settled);

    const first = extractionManager.start({ documentId: "manual", filePath: path, fileName: "manual.pdf" });
    await expect(extractionManager.start({ documentId: "manual", filePath: path, fileName: "manual.pdf" })).rejects.toThrow(ALREADY_READING);
    expect(extractionManager.isRunning("manual")).toBe(true);
    const result = await withClock(first);

    expect(result.nodesExtracted).toBe(1);
    expect(extractionManager.get("manual")).toMatchObject({ status: "done", step: "Done", progress: 100, early: { skimSummary: "The etcher's service manual." } });
    expect(seen[0]).toBe("running:Starting");
    expect(seen).toContain("running:Reading document locally");
    expect(seen.at(-1)).toBe("done:Done");
    expect(extractionManager.version()).toBe(seen.length);
    expect(settled).toHaveBeenCalledTimes(1);
    extractionManager.clear("manual");
    expect(extractionManager.get("manual")).toBeUndefined();
  });

  it("calls the settle hook when a reading fails too", async () => {
    bench.document("broken", { units: [] });
    const settled = vi.fn();
    extractionManager.setOnSettled(settled);
    await expect(withClock(extractionManager.start({ documentId: "broken", filePath: "/nowhere.pdf", fileName: "broken.pdf" }))).rejects.toThrow();
    expect(extractionManager.get("broken")?.status).toBe("failed");
    expect(settled).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["opens the chat for the space's first document", 1, true],
    ["leaves the chat closed when the space has more documents", 2, false],
  ])("%s", async (_case, documents, open) => {
    const path = manual("manual");
    if (documents > 1) insertDocument(db, { id: "other" });
    await withClock(extractionManager.start({ documentId: "manual", filePath: path, fileName: "manual.pdf" }));
    expect(useUIStore.getState().chatPanelOpen).toBe(open);
    expect(useOnboardingStore.getState().chatAutoOpened).toBe(true);
  });

  it("shows the reading dot on the running document's tab only", async () => {
    setDocumentReadingHook(useDocumentBeingRead);
    const path = manual("manual");
    const reading = renderHook(() => useDocumentReading("manual"));
    const other = renderHook(() => useDocumentReading("other"));
    expect(reading.result.current).toBe(false);
    let run!: Promise<unknown>;
    act(() => {
      run = extractionManager.start({ documentId: "manual", filePath: path, fileName: "manual.pdf" });
    });
    expect(reading.result.current).toBe(true);
    expect(other.result.current).toBe(false);
    await act(() => withClock(run));
    expect(reading.result.current).toBe(false);
  });

  it("marks readings the last run left going as interrupted, and fully read partial documents as deep", async () => {
    insertDocument(db, { id: "left", extraction_state: "partial", page_count: 10, deep_read_ranges: [[1, 6], [7, 10]] });
    insertDocument(db, { id: "half", extraction_state: "partial", page_count: 10, deep_read_ranges: [[1, 6]] });
    insertRow(db, "kb_extraction_jobs", { id: "job-1", org_id: ME, document_id: "left", status: "processing" });
    insertRow(db, "kb_extraction_jobs", { id: "job-2", org_id: ME, document_id: "half", status: "completed" });
    await extractionManager.markInterrupted();
    expect(db.prepare("SELECT id, status, error_message FROM kb_extraction_jobs ORDER BY id").all()).toEqual([
      { id: "job-1", status: "interrupted", error_message: INTERRUPTED_MESSAGE },
      { id: "job-2", status: "completed", error_message: null },
    ]);
    expect(bench.doc("left").extraction_state).toBe("deep");
    expect(bench.doc("half").extraction_state).toBe("partial");
  });

  it("resumes an interrupted reading without reading its finished section again", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    const path = bench.document("manual", { units: pages(6) });
    model.answer(
      skimWindow([{ title: "Vacuum", page_start: 1, page_end: 3, kind: "error_codes" }, { title: "Power", page_start: 4, page_end: 6, kind: "other" }]),
      synthesis(),
      deepRead([{ title: "Pump" }]),
    );
    // The first run reads the first section, then the program stops while the second is read.
    await withClock(runExtractionPipelineV2({ documentId: "manual", filePath: path, fileName: "manual.pdf", orgId: ME, userId: ME, knownEquipmentKey: "acme-bw300" })).catch(() => {});
    db.prepare("UPDATE kb_extraction_jobs SET status = 'processing'").run();
    await extractionManager.markInterrupted();
    expect(bench.job("manual").status).toBe("interrupted");
    expect(bench.doc("manual").deep_read_ranges).toEqual([[1, 3]]);

    model.answer(synthesis(), deepRead([{ title: "Supply", source_page_start: 4 }]));
    await withClock(extractionManager.resume("manual"));
    const sent = model.requests.filter((r) => String(r.body.messages[0].content).includes("deep extractor")).map((r) => [...JSON.stringify(r.body.messages.slice(1)).matchAll(/Page (\d+):/g)].map((m) => Number(m[1])));
    expect(sent.at(-1)).toEqual([4, 5, 6]);
    expect(sent.filter((p) => p.includes(1))).toHaveLength(1);
    expect(callsOf(model, "skim_window")).toBe(1);
    expect(bench.job("manual").status).toBe("completed");
    expect(bench.doc("manual")).toMatchObject({ extraction_state: "deep", deep_read_ranges: [[1, 3], [4, 6]] });
  });

  it("refuses to resume a document that is gone", async () => {
    await expect(extractionManager.resume("gone")).rejects.toThrow("Document not found");
    expect(extractionManager.get("gone")).toBeUndefined();
  });

  it("reads a note from a conversation at once", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    const path = bench.document("note", { units: pages(1, () => "The   pump needs 2 bar."), format: "text" });
    model.answer(deepRead([{ title: "Pump pressure", node_type: "fact" }]));
    await withClock(extractionManager.startFast({ documentId: "note", filePath: path, fileName: "note.md", title: "Pump note", equipmentKey: "acme-bw300" }));
    expect(bench.stepTexts("note")).toEqual(["Reading the note", "Extracting knowledge", "Connecting knowledge", "Filing into the machine model", "Indexing for search", "Done"]);
    expect(bench.doc("note")).toMatchObject({ status: "active", doc_kind: "note", extraction_state: "deep", deep_read_ranges: [[1, 1]], skim_summary: "Pump note: The pump needs 2 bar.", equipment_key: "acme-bw300" });
    expect(callsOf(model, "skim_window")).toBe(0);
    expect(bench.job("note").nodes_extracted).toBe(1);
  });

  it("reads an image document in one piece", async () => {
    const path = bench.document("photo", { units: [{ n: 1, label: "Image", text: "", low_text: true, image_refs: ["self"] }], format: "image", unitKind: "image" });
    model.answer(deepRead([], { figures: [{ page: 1, caption: "Control panel", what_it_shows: "The panel with its alarm lamp." }] }));
    const result = await withClock(extractionManager.start({ documentId: "photo", filePath: path, fileName: "photo.png" }));
    expect(result).toMatchObject({ docKind: "screenshot", nodesExtracted: 1, skimSummary: "The panel with its alarm lamp." });
    expect(bench.doc("photo")).toMatchObject({ status: "active", extraction_state: "deep", deep_read_ranges: [[1, 1]], doc_kind: "screenshot" });
    expect(bench.stepTexts("photo")).toEqual(["Reading document locally", "Reading the image", "Done"]);
  });
});

describe("lazyDeepReadRegion", () => {
  it("answers a range read already from the record, and reads others one at a time per document", async () => {
    const path = bench.document("manual", { units: pages(20) }, { page_count: 20, deep_read_ranges: [[1, 10]], extraction_state: "partial" });
    expect(path).toContain("manual");
    await expect(lazyDeepReadRegion({ documentId: "manual", orgId: ME, pageStart: 2, pageEnd: 5 })).resolves.toEqual({ nodesAdded: 0, cached: true, costUsd: 0 });
    model.answer(deepRead([{ title: "Seal", source_page_start: 11 }]), deepRead([{ title: "Valve", source_page_start: 16 }]));
    let running = 0;
    let most = 0;
    bridge.on("doc_read_units", ({ args }: { args: { unit_start: number; unit_end: number } }) => {
      running++;
      most = Math.max(most, running);
      return new Promise((resolve) =>
        setTimeout(() => {
          running--;
          resolve({ doc_format: "pdf", unit_kind: "page", total_units: 20, units: pages(20).filter((u) => u.n >= args.unit_start && u.n <= args.unit_end) });
        }, 100),
      );
    });
    const [a, b] = await withClock(
      Promise.all([
        lazyDeepReadRegion({ documentId: "manual", orgId: ME, pageStart: 11, pageEnd: 15 }),
        lazyDeepReadRegion({ documentId: "manual", orgId: ME, pageStart: 16, pageEnd: 20 }),
      ]),
    );
    expect(most).toBe(1);
    expect([a.cached, a.nodesAdded, b.cached, b.nodesAdded]).toEqual([false, 1, false, 1]);
    expect(bench.doc("manual")).toMatchObject({ deep_read_ranges: [[1, 20]], extraction_state: "deep" });
    expect(count(db, "SELECT count(*) FROM kb_nodes WHERE document_id = 'manual'")).toBe(2);
  });
});
