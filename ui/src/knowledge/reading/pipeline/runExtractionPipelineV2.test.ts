import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import type { FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { count, insertDocument, insertNode, ME, signOut } from "../../../test/fixtures";
import { addMachine } from "../../spine/testing/spineTestTree";
import { callsOf, emitsFor, endScriptedReadingModel, failsFor, refusedFor } from "../../testing/scriptedReadings";
import { answerMachineScope, PICK_EXACTLY_ONE } from "./answerMachineScope";
import { extractionManager, resetExtractionManagerForTests } from "./extractionManager";
import { MACHINE_SCOPE_QUESTION } from "./machineScopeQuestion";
import { deepRead, openReadingBench, pages, type ReadingBench, skimWindow, synthesis, withClock } from "./testing/readingTestDocument";
import { runExtractionPipelineV2, type ExtractionRun } from "./runExtractionPipelineV2";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;
let bench: ReadingBench;

beforeEach(() => {
  ({ db, bridge, model, bench } = openReadingBench());
  resetExtractionManagerForTests();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const read = (documentId: string, path: string, extra: Partial<ExtractionRun> = {}) =>
  withClock(runExtractionPipelineV2({ documentId, filePath: path, fileName: `${documentId}.pdf`, orgId: ME, userId: ME, ...extra }));

/** The page numbers each deep-read call was sent. */
const deepReadPages = () =>
  model.requests
    .filter((r) => String(r.body.messages[0].content).includes("deep extractor"))
    .map((r) => [...JSON.stringify(r.body.messages.slice(1)).matchAll(/Page (\d+):/g)].map((m) => Number(m[1])));

describe("runExtractionPipelineV2", () => {
  it("reads a document from its units to Done, with its links, index, tree and embeddings recorded", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    insertDocument(db, { id: "older-manual", equipment_key: "acme-bw300" });
    insertNode(db, { id: "backing-pump", title: "Backing pump", node_type: "component", document_id: "older-manual", status: "approved" });
    const path = bench.document("manual", { units: pages(12) });
    model.answer(
      skimWindow([{ title: "Vacuum", page_start: 1, page_end: 12 }]),
      synthesis({ clarify_questions: [{ question: "Which pump oil is used?", options: ["A", "B"] }] }),
      deepRead([{ title: "Turbo pump" }], { links: [{ source_title: "Turbo pump", target_title: "Backing pump", link_type: "depends_on", description: "needs it" }] }),
      emitsFor("index_merge", { index_md: "# Line 3 etcher\n## Identity\nAcme BW300.", spill: [] }),
    );

    const result = await read("manual", path);

    expect(callsOf(model, "skim_window")).toBe(1);
    expect(result).toMatchObject({ nodesExtracted: 1, docKind: "manual", equipmentKey: "acme-bw300", deepReadSections: ["Vacuum"], linksConnected: 1 });
    const questions = bench.doc("manual").structure_map.clarify_questions;
    expect(questions[0]).toMatchObject({ question: "Which pump oil is used?", options: ["A", "B"] });
    // Twelve pages allow three open questions on the machine: the model's one, then two of its missing contract fields.
    expect(questions.slice(1).map((q: any) => [q.origin, q.question]).sort()).toEqual([
      ["contract_gap", "The documents describe \"Backing pump\" but not its function. Do you know?"],
      ["contract_gap", "The documents describe \"Turbo pump\" but not its function. Do you know?"],
    ]);
    expect(result.clarifyQuestions).toHaveLength(3);
    const job = bench.job("manual");
    expect(job).toMatchObject({ status: "completed", progress: 1, nodes_extracted: 1, current_section: "Done" });
    expect(job.actual_cost).toMatchObject({ links_connected: 1 });
    expect(job.actual_cost.failed_sections).toBeUndefined();
    expect(bench.stepTexts("manual")).toEqual([
      "Reading document locally",
      "Reading structure (12/12 pages)",
      "Summarizing what I learned",
      "Saving structure map",
      "Reading in depth: 12/12 pages",
      "Connecting knowledge",
      "Updating the System Index",
      "Filing into the machine model",
      "Indexing for search",
      "Consolidating knowledge",
      "Consolidating: Patching the machine skeleton",
      "Filing into the machine model",
      "Done",
    ]);
    expect(bench.doc("manual")).toMatchObject({ status: "active", extraction_state: "deep", deep_read_ranges: [[1, 12]], equipment_key: "acme-bw300", page_count: 12, file_hash: "hash-of-/data/documents/manual.pdf" });
    const turbo = db.prepare("SELECT id, metadata, status, confidence FROM kb_nodes WHERE title = 'Turbo pump'").get() as any;
    expect(JSON.parse(turbo.metadata)).toMatchObject({ origin: "deep_read", section: "Vacuum" });
    expect(count(db, "SELECT count(*) FROM kb_links WHERE source_node_id = ? AND target_node_id = 'backing-pump' AND link_type = 'depends_on'", turbo.id)).toBe(1);
    expect(count(db, "SELECT count(*) FROM pending_kb_links WHERE document_id = 'manual' AND resolved_at IS NOT NULL")).toBe(1);
    expect(count(db, "SELECT count(*) FROM knowledge_indexes WHERE equipment_key = 'acme-bw300'")).toBeGreaterThan(0);
    expect(count(db, "SELECT count(*) FROM spine_slots WHERE equipment_key = 'acme-bw300'")).toBeGreaterThan(0);
    expect(bridge.callsOf("embeddings_backfill").length).toBeGreaterThan(0);
  });

  it("skims a 120-page scanned PDF in 15 windows of 8 pages, each with at most 8 page images at width 1200", async () => {
    const path = bench.document("scan", { units: pages(120, undefined, true) });
    for (let i = 0; i < 15; i++) model.answer(skimWindow([]));
    await expect(read("scan", path)).rejects.toThrow();
    expect(callsOf(model, "skim_window")).toBe(15);
    const skimRenders = bench.renders().filter((r) => r.max_width === 1200);
    expect(skimRenders.map((r) => r.image_ref)).toEqual(Array.from({ length: 120 }, (_, i) => `page:${i + 1}`));
    expect(bench.stepTexts("scan")).toContain("Reading structure (120/120 pages)");
  });

  it("splits a truncated skim window into halves, then quarters, then fails the job and the document", async () => {
    const path = bench.document("dense", { units: pages(8) });
    model.answer(failsFor("skim_window", "output truncated"), failsFor("skim_window", "output truncated"), failsFor("skim_window", "output truncated"));
    await expect(read("dense", path)).rejects.toThrow(/truncated/);
    expect(callsOf(model, "skim_window")).toBe(3);
    const windows = model.requests.map((r) => [...JSON.stringify(r.body.messages.slice(1)).matchAll(/Page (\d+):/g)].length);
    expect(windows).toEqual([8, 4, 2]);
    expect(bench.job("dense")).toMatchObject({ status: "failed" });
    expect(bench.job("dense").error_message).toMatch(/truncated/);
    expect(bench.doc("dense").status).toBe("failed");
  });

  it("waits on the machine question when the placement names two known machines, and resumes on exactly one answer", async () => {
    addMachine(db, "acme-a", "A");
    addMachine(db, "acme-b", "B");
    const path = bench.document("shared", { units: pages(6) });
    model.answer(
      skimWindow([{ title: "Vacuum", page_start: 1, page_end: 6 }]),
      synthesis({ entity_stubs: [{ name: "Turbo pump", entity_type: "component", description: "The pump." }, { name: "Gauge signal", entity_type: "signal" }] }, { machine_key: null, ambiguous_machines: ["acme-a", "acme-b"] }),
    );

    const waiting = await read("shared", path);

    expect(waiting.equipmentKey).toBeNull();
    expect(bench.job("shared")).toMatchObject({ status: "waiting", current_section: "Waiting for you: which machine is this about?" });
    const question = bench.doc("shared").structure_map.clarify_questions[0];
    expect(question).toMatchObject({ question: MACHINE_SCOPE_QUESTION, options: ["A", "B"], origin: "machine_scope", machine_options: [{ key: "acme-a", label: "A" }, { key: "acme-b", label: "B" }] });
    const stubs = db.prepare("SELECT title, node_type, confidence, json_extract(metadata, '$.origin') AS origin FROM kb_nodes WHERE document_id = 'shared' ORDER BY title").all();
    expect(stubs).toEqual([
      { title: "Gauge signal", node_type: "signal", confidence: 0.4, origin: "skim_stub" },
      { title: "Turbo pump", node_type: "component", confidence: 0.4, origin: "skim_stub" },
    ]);

    await expect(answerMachineScope("shared", "A; B")).rejects.toThrow(PICK_EXACTLY_ONE);

    model.answer(synthesis({}, { machine_key: null, ambiguous_machines: ["acme-a", "acme-b"] }), deepRead([{ title: "Valve" }]));
    await withClock(answerMachineScope("shared", "A"));
    await withClock(
      new Promise<void>((resolve) => {
        const check = () => extractionManager.get("shared")?.status !== "running" && resolve();
        extractionManager.subscribe(check);
        check();
      }),
    );
    expect(extractionManager.get("shared")).toMatchObject({ status: "done" });
    expect(db.prepare("SELECT kind, json_extract(payload, '$.note') AS note FROM teaching_events WHERE equipment_key = 'acme-a'").all()).toEqual([
      { kind: "scope", note: "This document is about A" },
    ]);
    expect(callsOf(model, "skim_window")).toBe(1);
    expect(bench.doc("shared")).toMatchObject({ equipment_key: "acme-a", status: "active", extraction_state: "deep" });
    expect(bench.doc("shared").structure_map.clarify_questions[0]).toMatchObject({ answered: true, answer: "A" });
  });

  it("resumes a document read to page 40 with only the later sections and no skim call", async () => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    const sections = [
      { title: "Introduction", page_start: 1, page_end: 40, kind: "overview" },
      { title: "Error codes", page_start: 41, page_end: 80, kind: "error_codes" },
    ];
    const path = bench.document("resumed", { units: pages(80) }, {
      equipment_key: "acme-bw300",
      file_hash: "hash-of-/data/documents/resumed.pdf",
      skim_cache: { identity_guesses: [], sections, notable: [], question_candidates: [], stubs: [] },
      structure_map: { sections, clarify_questions: [], scope: { machine_key: "acme-bw300" } },
      deep_read_ranges: [[1, 40]],
      extraction_state: "partial",
      page_count: 80,
    });
    model.answer(synthesis(), ...Array.from({ length: 4 }, (_, i) => deepRead([{ title: `Code E${i}`, node_type: "error_code", source_page_start: 41 }])));

    const result = await read("resumed", path, { resume: true, knownEquipmentKey: "acme-bw300" });

    expect(callsOf(model, "skim_window")).toBe(0);
    expect(bench.stepTexts("resumed")).toContain("Using the cached structure read");
    const sent = deepReadPages();
    expect(sent).toHaveLength(4);
    expect(Math.min(...sent.flat())).toBe(41);
    expect(result.deepReadSections).toEqual(["Error codes"]);
    expect(bench.doc("resumed")).toMatchObject({ deep_read_ranges: [[1, 40], [41, 52], [53, 64], [65, 76], [77, 80]], extraction_state: "deep" });
  });

  it("uses the skim cache of another document with the same file", async () => {
    const cache = { identity_guesses: [], sections: [{ title: "Vacuum", page_start: 1, page_end: 3, kind: "procedure" }], notable: [], question_candidates: [], stubs: [] };
    insertDocument(db, { id: "first-copy", file_hash: "same-bytes", skim_cache: cache });
    const path = bench.document("second-copy", { units: pages(3), hash: "same-bytes" });
    model.answer(synthesis(), deepRead([{ title: "Turbo pump" }]));
    await read("second-copy", path);
    expect(callsOf(model, "skim_window")).toBe(0);
    expect(bench.job("second-copy").status).toBe("completed");
  });

  it("fails the job when nothing of its one section could be saved", async () => {
    const path = bench.document("broken", { units: pages(3) });
    model.answer(skimWindow([{ title: "Vacuum", page_start: 1, page_end: 3 }]), synthesis(), refusedFor("deep_read", 400));
    await expect(read("broken", path)).rejects.toThrow(/^Nothing could be saved from 1 section \(first: "Vacuum": /);
    expect(bench.job("broken").error_message).toMatch(/^Nothing could be saved from 1 section \(first: "Vacuum": /);
    expect(bench.doc("broken").status).toBe("failed");
  });

  it("never counts the deep reads past the page count, so their progress stops at 90", async () => {
    const path = bench.document("overlapping", { units: pages(10) });
    model.answer(
      skimWindow([
        { title: "Vacuum", page_start: 1, page_end: 6 },
        { title: "Power", page_start: 4, page_end: 10 },
      ]),
      synthesis(),
      deepRead([{ title: "Pump" }]),
      deepRead([{ title: "Supply" }]),
    );
    const seen: [string, number][] = [];
    await read("overlapping", path, { onProgress: (step, percent) => seen.push([step, percent]) });
    const deep = seen.filter(([step]) => step.startsWith("Reading in depth"));
    expect(deep.at(-1)).toEqual(["Reading in depth: 10/10 pages", 90]);
    expect(Math.max(...deep.map(([, p]) => p))).toBe(90);
    expect(bench.job("overlapping").steps.find((s: { step: string }) => s.step.startsWith("Reading in depth")).progress).toBe(90);
  });
});
