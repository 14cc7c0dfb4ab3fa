// The reading status card: the badge for each state of the live reading, the
// job and the document; the pages read in depth; the ways to go on; and the
// reading log's lines.
import { fireEvent, screen, waitFor } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useUIStore } from "../../../foundation/stores/uiStore";

import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import { toastTexts } from "../../spaces/testing/recordedToasts";
import { readDocumentRecord } from "../shared/documentReads";
import type { DocumentRecord, ReadingJob } from "../shared/documentReads";
import { addMachine, closeDocumentsBench, draw, insertDocument, openDocumentsBench } from "../testing/documentsBench";
import { groupReadingSteps } from "./groupReadingSteps";
import { ReadingStatusCard } from "./ReadingStatusCard";
import { readingStatus, type ReadingInputs } from "./readingStatus";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;

beforeEach(() => {
  ({ db } = openDocumentsBench());
});
afterEach(closeDocumentsBench);

const doc = (extra: Partial<DocumentRecord> = {}): DocumentRecord => ({
  id: "d1", orgId: null, filename: "manual.pdf", name: "Manual.pdf", mimeType: "application/pdf", filePath: "/data/documents/d1_manual.pdf",
  fileSize: 2048, status: "active", documentType: null, confidence: null, docKind: "manual", pageCount: 40, structureMap: null,
  skimSummary: null, extractionState: "partial", deepReadRanges: [], equipmentKey: null, uploadedBy: null, createdAt: "2026-03-01T10:00:00Z",
  ...extra,
});
const job = (status: string, extra: Partial<ReadingJob> = {}): ReadingJob => ({
  id: "j1", status, progress: 0.25, steps: [], nodesExtracted: 0, linksConnected: 0, errorMessage: null, ...extra,
});

describe("the badge", () => {
  const cases: [string, ReadingInputs, string | null][] = [
    ["live running: the live percent", { doc: doc(), live: { status: "running", progress: 41.6 }, job: job("processing") }, "Reading 42%"],
    ["a job processing without live state: the job's percent", { doc: doc(), job: job("processing", { progress: 0.374 }) }, "Reading 37%"],
    ["a live failure", { doc: doc(), live: { status: "failed", progress: 10, error: "model down" }, job: job("completed") }, "Reading failed"],
    ["a failed job", { doc: doc(), job: job("failed") }, "Reading failed"],
    ["an interrupted job", { doc: doc(), job: job("interrupted") }, "Reading interrupted"],
    ["a waiting job", { doc: doc(), job: job("waiting") }, "Waiting for you: answer the machine question below to continue"],
    ["a waiting job while the reading runs again", { doc: doc(), live: { status: "running", progress: 5 }, job: job("waiting") }, "Reading 5%"],
    ["skimmed only", { doc: doc({ extractionState: "skimmed" }), job: job("completed") }, "Skimmed only"],
    ["35 of 40 pages read", { doc: doc({ deepReadRanges: [[1, 20], [21, 35]] }), job: job("completed") }, "Read 35 of 40 pages"],
    ["every page read", { doc: doc({ deepReadRanges: [[1, 40]], extractionState: "deep" }), job: job("completed") }, "Read"],
    ["read without a page count", { doc: doc({ pageCount: 0 }), job: job("completed") }, "Read"],
    ["partially read, no job", { doc: doc(), job: null }, "Partially read"],
    ["nothing known", { doc: doc({ extractionState: "none" }), job: null }, null],
  ];
  it.each(cases)("%s", (_case, inputs, text) => {
    expect(readingStatus(inputs).badge?.text ?? null).toBe(text);
  });

  it("keeps the setup card for a document uploaded and never read", () => {
    expect(readingStatus({ doc: doc({ status: "uploaded" }), job: null }).setup).toBe(true);
    expect(readingStatus({ doc: doc({ status: "uploaded" }), job: job("processing") }).setup).toBe(false);
  });

  it("shows the error after a failure or an interruption, the live one first", () => {
    expect(readingStatus({ doc: doc(), live: { status: "failed", progress: 0, error: "model down" }, job: job("failed", { errorMessage: "old" }) }).error).toBe("model down");
    expect(readingStatus({ doc: doc(), job: job("interrupted", { errorMessage: "The app closed while reading" }) }).error).toBe("The app closed while reading");
    expect(readingStatus({ doc: doc(), job: job("completed", { errorMessage: "x" }) }).error).toBeNull();
  });
});

describe("pages read in depth", () => {
  it.each([
    [[[1, 3], [4, 6]], 6],
    [[[1, 3], [5, 6]], 5],
    [[[5, 6], [1, 3], [2, 4]], 6],
    [[[3, 1], "x", [7]], 0],
  ])("%j count %i", (ranges, read) => {
    expect(readingStatus({ doc: doc({ deepReadRanges: ranges as unknown[] }), job: job("completed") }).read).toBe(read);
  });
});

describe("the ways to go on", () => {
  it.each([
    ["pages missing", doc({ deepReadRanges: [[1, 35]] }), job("completed"), ["Read the remaining 5 pages"]],
    ["failed", doc(), job("failed"), ["Resume reading"]],
    ["interrupted", doc(), job("interrupted"), ["Resume reading"]],
    ["waiting", doc(), job("waiting"), ["Skip and continue"]],
    ["running", doc(), job("processing"), []],
    ["read in full", doc({ deepReadRanges: [[1, 40]] }), job("completed"), []],
  ])("%s", (_case, d, j, labels) => {
    expect(readingStatus({ doc: d, job: j }).buttons.map((b) => b.label)).toEqual(labels);
  });

  it("each resumes the reading through the manager, and a refusal is told", async () => {
    const resume = vi.spyOn(extractionManager, "resume").mockRejectedValueOnce(new Error("This document is already being read"));
    draw(<ReadingStatusCard doc={doc({ deepReadRanges: [[1, 35]] })} job={job("completed", { nodesExtracted: 12, linksConnected: 3 })} />);
    expect(screen.getByText("Read 35 of 40 pages")).toBeTruthy();
    const button = screen.getByRole("button", { name: "Read the remaining 5 pages" });
    expect(button.getAttribute("title")).toBe("Reads only the missing pages; finished sections are never re-read");
    fireEvent.click(button);
    expect(resume).toHaveBeenCalledWith("d1");
    await waitFor(() => expect(toastTexts("error")).toEqual(["Could not resume: This document is already being read"]));
    expect(screen.getByText("12 knowledge nodes extracted, 3 links connected. Read 35 of 40 pages in depth; the rest stays readable on demand.")).toBeTruthy();
  });

  it.each([
    ["every page read", 17, [[1, 17]], 1, 0, "1 knowledge node extracted. Read all 17 pages in depth."],
    ["a one-page note", 1, [[1, 1]], 2, 1, "2 knowledge nodes extracted, 1 link connected. Read its one page in depth."],
  ])("after %s says so, with nothing left unsaid", (_case, pages, ranges, nodes, links, line) => {
    draw(<ReadingStatusCard doc={doc({ pageCount: pages, deepReadRanges: ranges as [number, number][] })} job={job("completed", { nodesExtracted: nodes, linksConnected: links })} />);
    expect(screen.getByText(line)).toBeTruthy();
    expect(screen.queryByText(/the rest stays readable/)).toBeNull();
  });

  it("skips the machine question by resuming too", () => {
    const resume = vi.spyOn(extractionManager, "resume").mockResolvedValue({} as never);
    draw(<ReadingStatusCard doc={doc()} job={job("waiting")} />);
    const skip = screen.getByRole("button", { name: "Skip and continue" });
    expect(skip.getAttribute("title")).toBe("Continue without answering; Zelt uses its best guess for the machine");
    fireEvent.click(skip);
    expect(resume).toHaveBeenCalledWith("d1");
  });
});

describe("the reading log", () => {
  it.each([
    [["Reading document locally", "Reading structure (8/8 pages)"], ["Reading document locally", "Reading structure (8/8 pages)"]],
    [["Summarizing what I learned", "Saving structure map", "Reading in depth: 4/8 pages"], ["Processing", "Reading in depth: 4/8 pages"]],
    [
      ["Connecting knowledge", "Updating the System Index", "System Index update failed: busy", "Filing into the machine model", "Indexing for search", "Consolidating: merges", "Done"],
      ["Organizing knowledge", "Done"],
    ],
    [["Enriched existing knowledge", "Knowledge already extracted", "Budget reached: 3 sections left"], ["Organizing knowledge", "Remaining sections readable on demand"]],
    [["Summarizing", "Reading in depth: 1/2 pages", "Saving structure map"], ["Processing", "Reading in depth: 1/2 pages", "Processing"]],
    [["Reading structure (15/17 pages)", "Reading structure (17/17 pages)", "Reading in depth: 8/17 pages", "Reading in depth: 17/17 pages"], ["Reading structure (17/17 pages)", "Reading in depth: 17/17 pages"]],
  ])("%j", (steps, lines) => {
    expect(groupReadingSteps(steps.map((step, i) => ({ step, at: `t${i}`, progress: i }))).map((l) => l.step)).toEqual(lines);
  });

  it("carries the later time and progress of the steps it joins", () => {
    expect(groupReadingSteps([
      { step: "Connecting knowledge", at: "t1", progress: 80 },
      { step: "Indexing for search", at: "t2", progress: 90 },
    ])).toEqual([{ step: "Organizing knowledge", at: "t2", progress: 90 }]);
  });

  it("is open while the reading runs and folded after, until clicked", () => {
    const steps = [{ step: "Reading document locally", at: "2026-03-01T10:00:00Z", progress: 5 }];
    const view = draw(<ReadingStatusCard doc={doc()} live={{ documentId: "d1", fileName: "m", status: "running", progress: 5, step: "x" }} job={job("processing", { steps })} />);
    expect(screen.getByText("Reading log (1 step)")).toBeTruthy();
    expect(screen.getByText("Reading document locally")).toBeTruthy();
    expect(screen.getByText("Do not close the tab or the app while Zelt is reading.")).toBeTruthy();
    view.unmount();
    draw(<ReadingStatusCard doc={doc()} job={job("completed", { steps })} />);
    expect(screen.queryByText("Reading document locally")).toBeNull();
    fireEvent.click(screen.getByText("Reading log (1 step)"));
    expect(screen.getByText("Reading document locally")).toBeTruthy();
  });
});

describe("once the reading rests", () => {
  it("tells what was learned and opens the machine's teaching thread in the chat", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    insertDocument(db, {
      id: "d1", original_name: "Manual.pdf", equipment_key: "acme-bw300", status: "active", page_count: 12, deep_read_ranges: [[1, 6]],
      skim_summary: "The etcher's service manual.",
      structure_map: {
        sections: [{ title: "Vacuum", page_start: 1, page_end: 4, kind: "procedure" }, { title: "Stage", page_start: 5, page_end: 8, kind: "procedure" }, { title: "Software", page_start: 9, page_end: 12, kind: "procedure" }],
        clarify_questions: [{ id: "q", question: "Which oil?" }],
      },
    });
    draw(<ReadingStatusCard doc={(await readDocumentRecord("d1"))!} job={job("completed")} />);
    expect(screen.getByRole("heading", { name: "What I learned from Manual.pdf" })).toBeTruthy();
    expect(screen.getByText("The etcher's service manual.")).toBeTruthy();
    expect(screen.getByText("Read in depth:").parentElement!.textContent).toBe("Read in depth: Vacuum, Stage");
    fireEvent.click(screen.getByRole("button", { name: /Teach Zelt about this machine/ }));
    await waitFor(() => expect(useUIStore.getState().pendingSessionId).toBeTruthy());
    const session = db.prepare("SELECT id, title, equipment_key FROM chat_sessions").get() as Record<string, unknown>;
    expect(session).toMatchObject({ id: useUIStore.getState().pendingSessionId, title: "Teaching: Line 3 etcher", equipment_key: "acme-bw300" });
    expect(useUIStore.getState().chatPanelOpen).toBe(true);
  });

  it("asks whether a possible twin is the same machine, and links the two when it is", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    addMachine(db, "acme-bw-300", "Acme BW 300", { possible_duplicate_of: "acme-bw300" }, "2026-02-01T00:00:00.000Z");
    insertDocument(db, { id: "d1", equipment_key: "acme-bw-300", status: "active" });
    draw(<ReadingStatusCard doc={(await readDocumentRecord("d1"))!} job={job("completed")} />);
    const question = "Is this the same machine as Line 3 etcher? The document identifies itself slightly differently.";
    await screen.findByText(question);
    fireEvent.click(screen.getByRole("button", { name: "Yes, same machine" }));
    await waitFor(() => expect(toastTexts("success")).toEqual(["Linked to Line 3 etcher"]));
    expect(screen.queryByText(question)).toBeNull();
    expect(db.prepare("SELECT equipment_key FROM kb_documents WHERE id = 'd1'").pluck().get()).toBe("acme-bw300");
    expect(db.prepare("SELECT aliases FROM equipment_registry WHERE equipment_key = 'acme-bw300'").pluck().get()).toBe('["acme-bw-300"]');
  });

  it("forgets the twin when the user says the machines differ", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    addMachine(db, "acme-bw-300", "Acme BW 300", { possible_duplicate_of: "acme-bw300" }, "2026-02-01T00:00:00.000Z");
    insertDocument(db, { id: "d1", equipment_key: "acme-bw-300", status: "active" });
    draw(<ReadingStatusCard doc={(await readDocumentRecord("d1"))!} job={job("completed")} />);
    fireEvent.click(await screen.findByRole("button", { name: "No, different" }));
    await waitFor(() => expect(db.prepare("SELECT possible_duplicate_of FROM equipment_registry WHERE equipment_key = 'acme-bw-300'").pluck().get()).toBeNull());
    expect(screen.queryByRole("button", { name: "No, different" })).toBeNull();
  });
});
