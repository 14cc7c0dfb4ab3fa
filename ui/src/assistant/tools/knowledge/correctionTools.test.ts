import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { searchKnowledgeNodes } from "../../../knowledge/corrections";
import { addIndexRow } from "../../../knowledge/index/testing/indexTestMachine";
import { resetExtractionManagerForTests } from "../../../knowledge/reading/pipeline/extractionManager";
import { deepRead, openReadingBench, pages, withClock, type ReadingBench } from "../../../knowledge/reading/pipeline/testing/readingTestDocument";
import { addSlot } from "../../../knowledge/spine/testing/spineTestTree";
import { emitsFor, endScriptedReadingModel } from "../../../knowledge/testing/scriptedReadings";
import type { FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { insertLink, insertNode, insertRow, ME, signOut } from "../../../test/fixtures";
import { sqlTransaction, type SqlStatement } from "../../../test/nativeDb/sqliteBridge";
import { executeConfirmedToolCall, executeToolCall } from "../calls/executeToolCall";
import { clearToolRegistry, confirmationChecks } from "../registry";
import type { ToolArguments, ToolContext } from "../types";
import { EXPERT_STATEMENT_REFUSAL } from "./correctNode";
import { SUPERSEDES_REFUSAL } from "./findLinkToCorrect";
import { registerTeachingToolHandlers } from "./registerTeachingToolHandlers";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;
let bench: ReadingBench;
let snapshots: { table: string; record_id: string; reason: string }[];

const KEY = "acme-bw300";
const CONTEXT: ToolContext = { userId: ME, orgId: ME, equipmentKey: KEY };
const run = (name: string, args: ToolArguments) => withClock(executeConfirmedToolCall({ name, arguments: args }, CONTEXT));
const ask = (name: string, args: ToolArguments) => executeToolCall({ name, arguments: args }, CONTEXT);

beforeEach(() => {
  ({ db, bridge, model, bench } = openReadingBench());
  resetExtractionManagerForTests();
  registerTeachingToolHandlers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  snapshots = [];
  bridge.on("versions_snapshot_record", ({ args }) => {
    snapshots.push({ table: args.table, record_id: args.record_id, reason: args.reason });
    return true;
  });
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: KEY, display_name: "Line 3 etcher" });
  bench.document("d1", { units: pages(30) }, { equipment_key: KEY, page_count: 30 });
  addSlot(db, KEY, { id: "gas", title: "Gas and Vacuum" });
  addIndexRow(db, KEY, "root", { content_md: "## Identity\nLine 3 etcher" });
  insertNode(db, {
    id: "vent", title: "Chamber vent time", content: "Vent the chamber for 30 s.", document_id: "d1", source_page_start: 5, source_page_end: 6,
    confidence: 0.9, spine_slot_id: "gas", metadata: { valid_generations: ["B"] }, consolidated_at: "2026-01-01 00:00:00",
  });
});
afterEach(() => {
  clearToolRegistry();
  vi.useRealTimers();
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const node = (id: string) => db.prepare("SELECT * FROM kb_nodes WHERE id = ?").get(id) as Record<string, any>;
const events = () => db.prepare("SELECT kind, equipment_key, document_id, node_id, payload FROM teaching_events ORDER BY context_version").all().map((e: any) => ({ ...e, payload: JSON.parse(e.payload) }));

describe("correct_node", () => {
  it("keeps the old node demoted beside a verified correction, teaches the machine and reads its pages again", async () => {
    model.answer(emitsFor("index_merge", { index_md: "## Identity\nLine 3 etcher\n- vent 90 s" }), deepRead([{ title: "Vent valve" }]));
    const answer = await run("correct_node", { node_id: "vent", corrected_statement: "Vent the chamber for 90 s.", reason: "Measured on the tool" });
    expect(answer.success).toBe(true);
    const data = answer.data as Record<string, any>;
    expect(data).toEqual({
      superseding_node_id: expect.any(String),
      superseded_node_id: "vent",
      applied: { refiled: 0, indexUpdated: true, reReadPages: [5, 6] },
      note: "Original kept with its page citation, demoted for retrieval; correction is user-verified.",
      artifacts: [{ kind: "kb_node", id: data.superseding_node_id, label: "Chamber vent time" }],
    });
    expect(node(data.superseding_node_id)).toMatchObject({
      node_type: "fact", title: "Chamber vent time", content: "Vent the chamber for 90 s.", content_format: "markdown", confidence: 0.98,
      status: "approved", source: "manual_entry", verified_by_user: 1, spine_slot_id: "gas", supersedes_id: "vent", document_id: null, added_by: ME,
    });
    expect(JSON.parse(node(data.superseding_node_id).metadata)).toEqual({ origin: "correct_node", supersedes: "vent" });
    expect(node(data.superseding_node_id).last_taught_at).not.toBeNull();
    expect(db.prepare("SELECT source_node_id, target_node_id, link_type, origin, ai_suggested, description FROM kb_links").all()).toEqual([
      { source_node_id: data.superseding_node_id, target_node_id: "vent", link_type: "supersedes", origin: "user", ai_suggested: 0, description: "Measured on the tool" },
    ]);
    expect(node("vent")).toMatchObject({ confidence: 0.4, consolidated_at: null, content: "Vent the chamber for 30 s.", source_page_start: 5 });
    expect(JSON.parse(node("vent").metadata)).toEqual({ valid_generations: ["B"], superseded_by: data.superseding_node_id });
    expect(snapshots).toContainEqual({ table: "kb_nodes", record_id: "vent", reason: "agent" });
    expect(events()).toEqual([
      { kind: "correction", equipment_key: KEY, document_id: "d1", node_id: "vent", payload: { before: "Chamber vent time", after: "Vent the chamber for 90 s." } },
    ]);
  });

  it("a node already corrected gets a second correction of the same old node, and search shows the newest", async () => {
    const first = (await run("correct_node", { node_id: "vent", corrected_statement: "Vent the chamber for 90 s." })).data as Record<string, string>;
    const second = (await run("correct_node", { node_id: "vent", corrected_statement: "Vent the chamber for 120 s." })).data as Record<string, string>;
    expect(node(second.superseding_node_id)).toMatchObject({ supersedes_id: "vent", content: "Vent the chamber for 120 s." });
    expect(db.prepare("SELECT link_type, description FROM kb_links WHERE target_node_id = 'vent' ORDER BY rowid").all()).toEqual([
      { link_type: "supersedes", description: "Engineer correction" },
      { link_type: "supersedes", description: "Engineer correction" },
    ]);
    expect(first.superseding_node_id).not.toBe(second.superseding_node_id);
    // Two corrections within one millisecond are told apart by their times.
    db.prepare("UPDATE kb_nodes SET created_at = '2000-01-01 00:00:00' WHERE id = ?").run(first.superseding_node_id);
    expect((await searchKnowledgeNodes(ME, "chamber vent time", 10)).map((h) => h.id)).toEqual([second.superseding_node_id]);
    expect((await searchKnowledgeNodes(ME, "30", 10)).map((h) => [h.id, h.correction_of])).toEqual([[second.superseding_node_id, "vent"]]);
  });

  it("changes nothing but the kept version when the correction's transaction fails", async () => {
    bridge.on("db_transaction", ({ args }: { args: { statements: SqlStatement[] } }) => {
      if (args.statements.some((s) => s.sql.includes('"supersedes_id"'))) throw "Database error: database is locked";
      return sqlTransaction(db, args.statements);
    });
    const answer = await run("correct_node", { node_id: "vent", corrected_statement: "Vent the chamber for 90 s." });
    expect(answer).toEqual({ toolName: "correct_node", success: false, error: "Database error: database is locked" });
    expect(node("vent")).toMatchObject({ confidence: 0.9, consolidated_at: "2026-01-01 00:00:00" });
    expect(JSON.parse(node("vent").metadata)).toEqual({ valid_generations: ["B"] });
    expect(db.prepare("SELECT count(*) FROM kb_nodes WHERE supersedes_id IS NOT NULL").pluck().get()).toBe(0);
    expect(db.prepare("SELECT count(*) FROM kb_links").pluck().get()).toBe(0);
    expect(snapshots).toEqual([{ table: "kb_nodes", record_id: "vent", reason: "agent" }]);
    expect(events()).toEqual([]);
  });

  it.each([
    ["a node that is not there", () => {}, "gone", "No node with id gone"],
    ["an expert statement", () => insertNode(db, { id: "said", node_type: "expert_statement", title: "Vent slowly" }), "said", EXPERT_STATEMENT_REFUSAL],
  ])("refuses %s", async (_story, setUp, id, refusal) => {
    setUp();
    expect(await run("correct_node", { node_id: id, corrected_statement: "x" })).toEqual({ toolName: "correct_node", success: false, error: refusal });
  });

  it("a node without a machine is corrected without teaching anything", async () => {
    insertNode(db, { id: "loose", title: "Loose fact", content: "old" });
    const answer = await run("correct_node", { node_id: "loose", corrected_statement: "new" });
    expect(answer).toMatchObject({ success: true, data: { superseded_node_id: "loose", applied: null } });
    expect(events()).toEqual([]);
  });
});

describe("correct_edge", () => {
  beforeEach(() => {
    insertNode(db, { id: "valve", title: "Vent valve", node_type: "component", document_id: "d1" });
    insertNode(db, { id: "gauge", title: "Pressure gauge", node_type: "component", document_id: "d1" });
    insertLink(db, { id: "l1", source_node_id: "valve", target_node_id: "vent", link_type: "controls" });
  });
  const edge = (extra: ToolArguments = {}) => ({ from: "Vent valve", relation: "controls", to: "Chamber vent time", new_relation: "none", reason: "The timer sets it", ...extra });

  it('with "none" removes the link, keeps its version and teaches the machine', async () => {
    expect(await run("correct_edge", edge())).toEqual({
      toolName: "correct_edge",
      success: true,
      data: { from: "Vent valve", to: "Chamber vent time", was: "controls", now: "removed", note: "The link as it was is in Versions." },
    });
    expect(db.prepare("SELECT count(*) FROM kb_links").pluck().get()).toBe(0);
    expect(snapshots).toEqual([{ table: "kb_links", record_id: "l1", reason: "agent" }]);
    expect(events()).toEqual([
      {
        kind: "correction", equipment_key: KEY, document_id: "d1", node_id: "valve",
        payload: { before: "Vent valve controls Chamber vent time", after: "no link between Vent valve and Chamber vent time", note: "The timer sets it" },
      },
    ]);
  });

  it("retypes the link", async () => {
    expect(await run("correct_edge", edge({ new_relation: "requires" }))).toMatchObject({ success: true, data: { now: "requires" } });
    expect(db.prepare("SELECT source_node_id, target_node_id, link_type FROM kb_links").all()).toEqual([{ source_node_id: "valve", target_node_id: "vent", link_type: "requires" }]);
    expect(events()[0].payload.after).toBe("Vent valve requires Chamber vent time");
  });

  it.each([
    ["the same relation", { new_relation: "controls" }, "new_relation is the same as relation; nothing to correct"],
    ["a correction's link", { relation: "supersedes" }, SUPERSEDES_REFUSAL],
    ["an end no node is named", { to: "Flux capacitor" }, "to: No node is named Flux capacitor, and nothing close. Try search_kb with other words."],
    ["a relation that is not there", { relation: "causes" }, 'No "causes" link from "Vent valve" to "Chamber vent time". Links between them: Vent valve controls Chamber vent time.'],
    ["ends with no link", { to: "Pressure gauge" }, 'No "controls" link from "Vent valve" to "Pressure gauge". There is no link between them.'],
  ])("refuses %s before the card", async (_story, extra, refusal) => {
    expect(await ask("correct_edge", edge(extra))).toEqual({ toolName: "correct_edge", success: false, error: refusal });
  });

  it("names the relations it takes, for a call past the declared values", async () => {
    // The registry refuses a value outside the declaration first; the check says the same in its own words.
    expect(await confirmationChecks.get("correct_edge")!(edge({ new_relation: "opens" }), CONTEXT)).toBe(
      "new_relation must be one of: causes, mitigates, requires, controls, depends_on, measured_by, resolves, part_of, contains, connects_to, supplies, related, references, contradicts, conflicts_with, or none",
    );
  });

  it("checks the link again when the approved call runs", async () => {
    expect((await ask("correct_edge", edge())).confirmation).toBeDefined();
    db.prepare("DELETE FROM kb_links").run();
    expect(await run("correct_edge", edge())).toMatchObject({ success: false, error: 'No "controls" link from "Vent valve" to "Chamber vent time". There is no link between them.' });
    expect(events()).toEqual([]);
  });
});
