// @vitest-environment jsdom
// The retrieval gate in a case, as the assistant meets it through the
// registry: the refusal and its two exceptions (a logged lookup, a frame's
// few searches), the stale map, the full log, and the mark a search leaves
// when no case is bound.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { signOut } from "../../test/fixtures";
import type { CaseBench } from "../cases/testing/caseBench";
import { CONVERSATION_NOT_SAVED, NO_CONVERSATION } from "../frames/frameTools";
import { readFrame } from "../frames/frameStore";
import { openRetrievalBench } from "../testing/retrievalBench";
import { CASES, SESSION } from "../testing/retrievalFixture";
import type { ToolContext } from "../tools/types";
import { MAX_GATE_LOG, parseGateLog } from "./gateLog";
import { FRAME_EXCEPTION, FULL_LOG_REFUSAL, LOOKUP_EXCEPTION, gateText, lookupNote } from "./gateTexts";
import { takePreCaseRetrievalMark } from "./preCaseMark";
import { retrievalGate } from "./retrievalGate";

let bench: CaseBench;
let db: Database;
let inCase: ToolContext;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 15, 9), toFake: ["Date"] });
  bench = openRetrievalBench();
  db = bench.db;
  inCase = { ...bench.ctx, investigationId: CASES.unmapped };
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const log = (id: string = CASES.unmapped) => parseGateLog(db.prepare("SELECT gate_log FROM investigations WHERE id = ?").pluck().get(id));
const fillLog = (id: string, n = MAX_GATE_LOG) =>
  db
    .prepare("UPDATE investigations SET gate_log = ? WHERE id = ?")
    .run(JSON.stringify(Array.from({ length: n }, (_, i) => ({ id: `e${i}`, at: "2026-01-01T00:00:00.000Z", kind: "lookup", tool: "search_kb", detail: `q${i}` }))), id);
const GATE = gateText(null);

const DESIGN = {
  question: "Which stage sensor should the retrofit use?",
  options_json: JSON.stringify([{ name: "Capacitive sensor" }, { name: "Interferometer" }, { name: "Keep the encoder", do_nothing: true }]),
  constraints_json: '["Fits the current mount"]',
  criteria_json: '[{"name":"Accuracy","weight":2},{"name":"Cost","weight":1}]',
  knowledge_needs_json: '["The encoder drift per hour"]',
};
const EXPLAIN = { topic: "Why the stage drifts", audience: "Night shift operators", depth: "overview", decision: "Whether to call service" };

describe("inside an active case without a mechanism map", () => {
  it("refuses search_kb with the gate text and both exceptions", async () => {
    expect(GATE).toBe(
      "This case has no mechanism map yet. Call map_mechanisms first: enumerate candidate mechanisms from first principles across DISTINCT classes (parameter, layout_geometry, temporal_scheduling, sacrificial_element, material_process, environmental, human_procedural), each with its knowledge_needs. Hypotheses drive searches, never the reverse. Lookup tools (get_kb_node_detail, get_document_map, read_document_region, get_index_area) remain available for targeted needs.",
    );
    expect(await retrievalGate(inCase, "search_kb", { query: "encoder resolution" })).toEqual({ refusal: `${GATE} ${LOOKUP_EXCEPTION} ${FRAME_EXCEPTION}` });
    expect(log()).toEqual([]);
  });

  it("refuses a walk with the gate text alone: no lookup or frame carries it", async () => {
    expect(await bench.refusal("traverse_causal", { entity: "Stage drift" }, inCase)).toBe(GATE);
    expect(await bench.refusal("upstream_causes", { symptom: "Stage drift" }, inCase)).toBe(GATE);
  });

  it("lets a plain lookup run and logs it; from the third lookup search_materials answers the note, search_kb does not", async () => {
    expect(await retrievalGate(inCase, "search_kb", { query: "  encoder   resolution ", lookup: "The encoder's resolution" })).toEqual({ refusal: null });
    expect(log()).toEqual([
      { id: expect.any(String), at: "2026-01-15T09:00:00.000Z", kind: "lookup", tool: "search_kb", detail: "The encoder's resolution", query: "encoder resolution", session: SESSION },
    ]);
    const second = await bench.ok("search_materials", { query: "chiller", lookup: "Where the chiller sits" }, inCase);
    expect(second.gate_note).toBeUndefined();
    const third = await bench.ok("search_materials", { query: "chiller temperature", lookup: "The chiller's setpoint" }, inCase);
    expect(third.gate_note).toBe(lookupNote(3));
    expect(third.gate_note).toBe(
      "That is 3 lookups in this case without a mechanism map. Lookups are for plain facts; if you are diagnosing the case, map the mechanisms now (map_mechanisms).",
    );
    expect(await retrievalGate(inCase, "search_kb", { query: "pump", lookup: "The pump's model" })).toEqual({ refusal: null, note: lookupNote(4) });
    expect(log().map((e) => e.tool)).toEqual(["search_kb", "search_materials", "search_materials", "search_kb"]);
  });

  it("says when the map went stale, and counts lookups from the map's time", async () => {
    db.prepare("UPDATE investigations SET mechanism_map = ?, gate_log = ? WHERE id = ?").run(
      JSON.stringify({ mechanisms: [{ mechanism_class: "parameter", description: "A setpoint", knowledge_needs: [] }], mapped_at: "2026-01-10T00:00:00.000Z", stale_reason: "new symptom: the drift doubles at night" }),
      JSON.stringify([1, 2, 3].map((i) => ({ id: `old${i}`, at: "2026-01-09T00:00:00.000Z", kind: "lookup", tool: "search_kb", detail: `before the map ${i}` }))),
      CASES.unmapped,
    );
    expect((await retrievalGate(inCase, "predict", { cause: "Chiller" })).refusal).toBe(
      `The mechanism map went stale: new symptom: the drift doubles at night. ${GATE.slice("This case has no mechanism map yet. ".length)}`,
    );
    expect(await retrievalGate(inCase, "search_kb", { query: "pump", lookup: "The pump's model" })).toEqual({ refusal: null });
  });

  it("refuses lookups with the full-log text once the case logged 100 searches, and keeps the log", async () => {
    fillLog(CASES.unmapped);
    expect(await bench.refusal("search_materials", { query: "pump", lookup: "The pump's model" }, inCase)).toBe(FULL_LOG_REFUSAL);
    expect(FULL_LOG_REFUSAL).toBe(
      "This case's record of searches made without a mechanism map is full (100 entries). Map the mechanisms (map_mechanisms) to search further.",
    );
    expect(log()).toHaveLength(MAX_GATE_LOG);
  });
});

describe("cases the gate lets through", () => {
  it.each([
    ["a mapped case", CASES.mapped],
    ["a concluded case", CASES.resolved],
    ["a case that is gone", "c-gone"],
  ])("%s gives no refusal and logs nothing", async (_what, id) => {
    const ctx = { ...bench.ctx, investigationId: id };
    expect(await retrievalGate(ctx, "search_kb", { query: "stage drift" })).toEqual({ refusal: null });
    expect((await bench.call("find_related", { entity: "Stage drift" }, ctx)).success).toBe(true);
    if (id !== "c-gone") expect(log(id)).toEqual([]);
  });
});

describe("without a case", () => {
  it("marks that a search ran, but not for a marked lookup, and a case opened soon after is told", async () => {
    await retrievalGate(bench.ctx, "search_kb", { query: "stage drift", lookup: "The drift spec" });
    expect(takePreCaseRetrievalMark()).toBeNull();
    expect((await bench.call("search_materials", { query: "stage drift" })).success).toBe(true);
    const opened = await bench.ok("open_investigation", { title: "Placement drift after stage service" });
    expect(opened.note).toContain("You retrieved BEFORE mapping mechanisms: call map_mechanisms now");
    expect(takePreCaseRetrievalMark()).toBeNull();
  });
});

describe("a frame in an unmapped case", () => {
  it("is logged on the case and carries exactly 6 searches of this conversation; the seventh is refused", async () => {
    const framed = await bench.ok("frame_design", DESIGN, inCase);
    expect(framed).toMatchObject({ framed: true, mode: "design", options: 3, criteria: 2, status_line: "3 options, 2 criteria" });
    expect(framed.note).toBe(
      "The frame is shown to the user above the composer and rides in every turn of this conversation. Answer what must be known with targeted lookups or searches, then weigh each option against the criteria; doing nothing is the baseline. This case has no mechanism map, so the frame lets up to 6 searches (search_materials, search_kb) run for this question, each logged on the case; graph walks still need the map.",
    );
    expect(log()).toEqual([expect.objectContaining({ kind: "design", tool: "frame_design", detail: DESIGN.question, session: SESSION })]);
    expect(await readFrame(SESSION)).toMatchObject({ mode: "design", case_id: CASES.unmapped });

    for (let i = 0; i < 5; i++) expect((await bench.call("search_materials", { query: `sensor ${i}` }, inCase)).success).toBe(true);
    expect(await retrievalGate(inCase, "search_kb", { query: "encoder drift" })).toEqual({ refusal: null });
    const refusal = await bench.refusal("search_materials", { query: "capacitive sensor" }, inCase);
    expect(refusal).toBe(
      "The design frame has carried 6 searches in this case without a mechanism map. If the question has turned to diagnosing the fault, map the mechanisms (map_mechanisms); to go on with the design question, frame it again (frame_design).",
    );
    expect(log().filter((e) => e.kind === "framed")).toHaveLength(6);
    // Another conversation has no frame here: the gate holds.
    expect((await retrievalGate({ ...inCase, sessionId: "s-other" }, "search_kb", { query: "x" })).refusal).toContain(LOOKUP_EXCEPTION);
    // A walk is not carried by a frame.
    expect(await bench.refusal("find_path", { from_entity: "Chiller", to_entity: "Stage drift" }, inCase)).toBe(GATE);
  });

  it("lets exactly 6 of 7 searches started at once run", async () => {
    await bench.ok("frame_explain", EXPLAIN, inCase);
    const results = await Promise.all(Array.from({ length: 7 }, (_, i) => bench.call("search_materials", { query: `drift ${i}` }, inCase)));
    expect(results.filter((r) => r.success)).toHaveLength(6);
    expect(results.find((r) => !r.success)?.error).toBe(
      "The explanation frame has carried 6 searches in this case without a mechanism map. If the question has turned to diagnosing the fault, map the mechanisms (map_mechanisms); to go on with the explanation question, frame it again (frame_explain).",
    );
    expect(log().filter((e) => e.kind === "framed")).toHaveLength(6);
  });

  it("cannot carry searches when the case's log is full, and says so", async () => {
    fillLog(CASES.unmapped);
    const framed = await bench.ok("frame_explain", EXPLAIN, inCase);
    expect(framed).toMatchObject({ mode: "explain", status_line: "For Night shift operators, overview depth" });
    expect(framed.note).toMatch(/leave out the rest\. This case's record of searches made without a mechanism map is full, so the frame cannot carry searches here: map the mechanisms \(map_mechanisms\) first\.$/);
    expect(await bench.refusal("search_materials", { query: "drift" }, inCase)).toBe(FULL_LOG_REFUSAL);
  });

  it("is stored only in a saved conversation", async () => {
    expect(await bench.refusal("frame_explain", EXPLAIN, { ...inCase, sessionId: undefined })).toBe(NO_CONVERSATION);
    expect(await bench.refusal("frame_explain", EXPLAIN, { ...inCase, sessionId: "s-unsaved" })).toBe(CONVERSATION_NOT_SAVED);
    expect(log()).toEqual([]);
  });

  it("is cleared when the conversation goes back to troubleshooting, and open_investigation says so", async () => {
    await bench.ok("frame_explain", EXPLAIN, bench.ctx);
    expect((await bench.ok("frame_explain", EXPLAIN, bench.ctx)).note).not.toContain("mechanism map");
    const opened = await bench.ok("open_investigation", { title: "Stage drift after service" });
    expect(opened).toMatchObject({ id: CASES.unmapped, reused: true });
    expect(opened.mode_note).toBe(
      'The conversation is back to troubleshooting, so its explanation frame ("Why the stage drifts") is cleared; pin what still matters with pin_result.',
    );
    expect(await readFrame(SESSION)).toBeNull();
  });
});
