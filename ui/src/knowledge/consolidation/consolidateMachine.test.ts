import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { enterSpace, resetSpaceWorkForTests } from "../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import type { FakeOwnModel } from "../../model/testing/fakeOwnModel";
import { addMe, addSpace, count, insertNode, insertRow, ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { RATED_VALUE_TYPE } from "../contract/informationContract";
import { invalidateCoverageCache } from "../spine";
import { addMachine, addSlot, opsLog } from "../spine/testing/spineTestTree";
import { emitsFor, endScriptedReadingModel, failsFor, payloadsOf, scriptedReadingModel } from "../testing/scriptedReadings";
import { consolidateMachine } from "./consolidateMachine";
import { registerConsolidationResume, resumeConsolidationJobs } from "./resumeConsolidationJobs";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;
/** What `similar_nodes` answers, by node and by the limit asked for (3 when merging, 6 when linking). */
let similar: Record<string, { merge?: string[]; link?: string[] }>;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  invalidateCoverageCache();
  addMachine(db, "m1", "Etcher One");
  addSlot(db, "m1", { id: "gas", title: "Gas and Vacuum" });
  addSlot(db, "m1", { id: "pumps", title: "Vacuum pumps and pressure control", parent_id: "gas" });
  addSlot(db, "m1", { id: "phys", title: "Physics and Principles" });
  addSlot(db, "m1", { id: "mine", title: "My corner", parent_id: "gas", origin: "user" });
  similar = {};
  bridge.on("similar_nodes", ({ args }: { args: { node_id: string; limit: number } }) =>
    (similar[args.node_id]?.[args.limit === 3 ? "merge" : "link"] ?? []).map((id) => ({ id, title: id, node_type: "fact", document_id: null, score: 0.9 })),
  );
  bridge.on("merge_kb_nodes", ({ args }: { args: { canonical_id: string; duplicate_id: string } }) => {
    db.prepare("UPDATE kb_nodes SET merged_into = ?, status = 'archived' WHERE id = ?").run(args.canonical_id, args.duplicate_id);
    return { merged: true, reason: null };
  });
  model = scriptedReadingModel(bridge);
});
afterEach(() => {
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

let minute = 0;
function node(id: string, extra: Record<string, unknown> = {}): void {
  minute++;
  insertNode(db, { id, title: id, document_id: "manual-m1", created_at: `2026-01-01 00:${String(minute).padStart(2, "0")}:00`, ...extra });
}
const job = (id: string, phase: string, stats: Record<string, unknown> = {}) =>
  insertRow(db, "consolidation_jobs", { id, org_id: ME, equipment_key: "m1", phase, status: "running", stats, cost_usd: Number(stats.costUsd ?? 0) });
const jobRow = (id: string) => {
  const r = db.prepare("SELECT phase, status, stats, cost_usd, error FROM consolidation_jobs WHERE id = ?").get(id) as any;
  return { ...r, stats: JSON.parse(r.stats) };
};
const stamped = (id: string) => db.prepare("SELECT consolidated_at IS NOT NULL FROM kb_nodes WHERE id = ?").pluck().get(id) === 1;
const links = () => db.prepare("SELECT source_node_id, target_node_id, link_type, origin, description FROM kb_links ORDER BY rowid").all();

async function run(extra: { resumeJobId?: string } = {}) {
  const steps: string[] = [];
  const stats = await consolidateMachine({ orgId: ME, equipmentKey: "m1", documentId: "manual-m1", onStep: (s) => steps.push(s), ...extra });
  return { stats, steps };
}

describe("consolidateMachine", () => {
  it("runs every phase for a new job and completes it", async () => {
    node("Turbo pump", { node_type: "component", content: "Holds the vacuum." });
    model.answer(emitsFor("spine_patch", { ops: [], summaries: [] }));
    const { stats, steps } = await run();
    expect(steps).toEqual(["Resolving pending links", "Merging duplicate entities", "Proposing cross-links", "Patching the machine skeleton"]);
    expect(stats).toEqual({ merges: 0, conflicts: 0, links: 0, spineOpsApplied: 0, costUsd: 0, modelCalls: 1, resumed: false });
    const [row] = db.prepare("SELECT id, phase, status, document_id, completed_at IS NOT NULL AS ended FROM consolidation_jobs").all() as any[];
    expect(row).toMatchObject({ phase: "done", status: "completed", document_id: "manual-m1", ended: 1 });
    expect(stamped("Turbo pump")).toBe(true);
    // Filed by rule at the end.
    expect(db.prepare("SELECT spine_slot_id FROM kb_nodes WHERE id = 'Turbo pump'").pluck().get()).toBe("pumps");
  });

  it.each([
    ["link", "merge", ["Merging duplicate entities", "Proposing cross-links", "Patching the machine skeleton"], true],
    ["done", "spine", ["Patching the machine skeleton"], false],
    ["merge", "merge", ["Merging duplicate entities", "Proposing cross-links", "Patching the machine skeleton"], true],
  ])("a job left in %s continues at %s", async (left, _at, expected, looked) => {
    node("Gate valve", { node_type: "component" });
    job("j1", left, { links: 2 });
    const { stats, steps } = await run();
    expect(steps).toEqual(expected);
    expect(stats).toMatchObject({ resumed: true, links: 2 });
    expect(jobRow("j1")).toMatchObject({ phase: "done", status: "completed" });
    expect(count(db, "SELECT count(*) FROM consolidation_jobs")).toBe(1);
    expect(stamped("Gate valve")).toBe(looked);
  });

  it("after 40 model calls the rest of the work list is still stamped", async () => {
    for (let i = 1; i <= 30; i++) node(`n${i}`);
    node("neighbour", { consolidated_at: "2026-01-01 00:00:00" });
    for (let i = 1; i <= 30; i++) similar[`n${i}`] = { link: ["neighbour"] };
    job("j1", "link", { modelCalls: 38 });
    model.answer(emitsFor("link_propose", { links: [] }), emitsFor("link_propose", { links: [] }));
    const { stats } = await run();
    expect(stats.modelCalls).toBe(40);
    expect(model.streamCount).toBe(2);
    expect(Array.from({ length: 30 }, (_, i) => stamped(`n${i + 1}`)).every(Boolean)).toBe(true);
    expect(jobRow("j1")).toMatchObject({ status: "completed", stats: { modelCalls: 40 } });
  });

  it("links the 5 mV and 10 mV ratings as a conflict instead of merging them", async () => {
    node("ripple-a", { title: "Beam ripple", node_type: RATED_VALUE_TYPE, metadata: { value: "5 mV" } });
    node("ripple-b", { title: "beam ripple", node_type: RATED_VALUE_TYPE, metadata: { value: "10 mV" }, consolidated_at: "2026-01-01 00:00:00" });
    const { stats } = await run();
    expect(stats).toMatchObject({ conflicts: 1, merges: 0, modelCalls: 0 });
    expect(links()).toEqual([
      { source_node_id: "ripple-a", target_node_id: "ripple-b", link_type: "conflicts_with", origin: "consolidation", description: "Same topic, different values (possible doc-revision conflict)" },
    ]);
    expect(bridge.callsOf("merge_kb_nodes")).toHaveLength(0);
  });

  it("keeps the user-verified node of a merged pair and leaves the duplicate out of the links", async () => {
    node("pump-a", { title: "Turbo pump", node_type: "component" });
    node("pump-b", { title: "Turbo-pump", node_type: "subsystem", verified_by_user: 1 });
    node("valve", { title: "Gate valve", node_type: "component", consolidated_at: "2026-01-01 00:00:00" });
    addSpace(db, TEAM);
    node("theirs", { title: "Foreign pump", org_id: TEAM });
    similar["pump-a"] = { link: ["valve", "theirs"] };
    similar["pump-b"] = { link: ["valve"] };
    model.answer(
      emitsFor("merge_review", { decisions: [{ a_id: "pump-a", b_id: "pump-b", same_entity: true, canonical: "a", reason: "same pump" }] }),
      emitsFor("link_propose", {
        links: [
          { source_id: "valve", target_id: "pump-b", link_type: "part_of", rationale: "The valve sits on the pump.", confidence: 0.9 },
          { source_id: "valve", target_id: "theirs", link_type: "related", rationale: "x", confidence: 0.9 },
          { source_id: "valve", target_id: "pump-b", link_type: "related", rationale: "weak", confidence: 0.5 },
        ],
      }),
      emitsFor("spine_patch", { ops: [], summaries: [] }),
    );
    const { stats } = await run();
    expect(bridge.callsOf("merge_kb_nodes").map((c) => c.args)).toEqual([{ args: { canonical_id: "pump-b", duplicate_id: "pump-a" } }]);
    expect(stats).toMatchObject({ merges: 1, links: 1, modelCalls: 3 });
    const [review] = payloadsOf(model, "merge_review");
    expect(review.pairs).toEqual([
      {
        a: { id: "pump-a", title: "Turbo pump", type: "component", excerpt: "", area: null },
        b: { id: "pump-b", title: "Turbo-pump", type: "subsystem", excerpt: "", area: null },
      },
    ]);
    const [proposal] = payloadsOf(model, "link_propose");
    expect(proposal.focus.map((d: any) => d.id)).toEqual(["pump-b"]);
    // Another organisation's node is never a candidate.
    expect(proposal.candidates.map((d: any) => d.id)).toEqual(["valve"]);
    expect(links()).toEqual([{ source_node_id: "valve", target_node_id: "pump-b", link_type: "part_of", origin: "consolidation", description: "The valve sits on the pump." }]);
  });

  it("adds the spine patch's new slots as the documents' and applies the patch as a patch", async () => {
    node("cryo", { title: "Cryo pump regeneration", node_type: "procedure", consolidated_at: "2026-01-01 00:00:00" });
    model.answer(
      emitsFor("spine_patch", {
        ops: [
          { op: "add", parent_id: "gas", title: "Cryo pumps", kind: "subsystem" },
          { op: "add", parent_id: "gas", title: "No kind" },
          { op: "merge", slot_id: "mine", into_slot_id: "pumps" },
          { op: "update_coverage", slot_id: "phys", coverage: "stub" },
        ],
        summaries: [{ slot_id: "pumps", summary: "Turbo and dry pumps. ".repeat(30) }],
      }),
    );
    const { stats } = await run();
    const [sent] = payloadsOf(model, "spine_patch");
    expect(sent).toMatchObject({ kind: "spine_patch", new_entities: [{ title: "Cryo pump regeneration", type: "procedure" }], unfiled_count: 1 });
    expect(sent.spine).toContainEqual({ id: "mine", title: "My corner", kind: "subsystem", parent_id: "gas", coverage: "empty", origin: "user" });
    const added = db.prepare("SELECT parent_id, kind, origin FROM spine_slots WHERE title = 'Cryo pumps'").get();
    expect(added).toEqual({ parent_id: "gas", kind: "subsystem", origin: "document" });
    const log = opsLog(db).filter((r) => r.source === "patch");
    expect(log.map((r) => [r.op.type, r.applied, r.reject_reason])).toEqual([
      ["add", 1, null],
      ["merge", 0, "user-origin slot: needs user confirmation"],
      ["update_coverage", 1, null],
      ["update_summary", 1, null],
    ]);
    expect(stats.spineOpsApplied).toBe(3);
    expect((db.prepare("SELECT summary FROM spine_slots WHERE id = 'pumps'").pluck().get() as string).length).toBe(400);
  });

  it("fails the job on a failure outside the single calls, keeping its stats and cost", async () => {
    node("pump-a", { title: "Turbo pump", node_type: "component" });
    node("pump-b", { title: "Turbo pump", node_type: "component" });
    node("ripple-a", { title: "Beam ripple", node_type: RATED_VALUE_TYPE, metadata: { value: "5 mV" } });
    node("ripple-b", { title: "Beam ripple", node_type: RATED_VALUE_TYPE, metadata: { value: "10 mV" } });
    job("j1", "merge", { modelCalls: 3, costUsd: 0.25 });
    model.answer(failsFor("merge_review"));
    await expect(run()).rejects.toThrow();
    const row = jobRow("j1");
    expect(row).toMatchObject({ phase: "merge", status: "failed", cost_usd: 0.25, stats: { modelCalls: 4, conflicts: 1, costUsd: 0.25, resumed: true } });
    expect(row.error).not.toBe("");
  });

  it("resolves pending links whose ends are known by title or alias and leaves the others pending", async () => {
    node("E-417", { title: "Error E-417", node_type: "error_code" });
    node("hv", { title: "HV supply", node_type: "component", aliases: ["High-voltage supply"] });
    const pending = (id: string, source: string, target: string) =>
      insertRow(db, "pending_kb_links", { id, org_id: ME, document_id: "manual-m1", source_title: source, target_title: target, link_type: "causes", section: "Errors" });
    pending("p1", "high voltage supply", "error e417");
    pending("p2", "Unknown part", "Error E-417");
    const { stats } = await run();
    expect(stats.links).toBe(1);
    expect(links()).toEqual([{ source_node_id: "hv", target_node_id: "E-417", link_type: "causes", origin: "resolver", description: "From Errors (cross-section)" }]);
    expect(db.prepare("SELECT id FROM pending_kb_links WHERE resolved_at IS NULL").pluck().all()).toEqual(["p2"]);
  });
});

describe("resumeConsolidationJobs", () => {
  it("continues every running job of the space and says so", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    addMachine(db, "m2");
    job("j1", "link");
    insertRow(db, "consolidation_jobs", { id: "j2", org_id: ME, equipment_key: "m2", phase: "spine", status: "running" });
    insertRow(db, "consolidation_jobs", { id: "j3", org_id: ME, equipment_key: "m1", phase: "spine", status: "completed" });
    await resumeConsolidationJobs(ME);
    expect(info.mock.calls.map((c) => c[0])).toEqual(["[consolidation] resuming job j1 (phase link)", "[consolidation] resuming job j2 (phase spine)"]);
    expect(db.prepare("SELECT status FROM consolidation_jobs ORDER BY id").pluck().all()).toEqual(["completed", "completed", "completed"]);
  });

  it("is the shell's consolidation step: 15 seconds after the space is entered", async () => {
    vi.spyOn(console, "info").mockImplementation(() => {});
    resetSpaceWorkForTests();
    registerConsolidationResume();
    job("j1", "done");
    vi.useFakeTimers();
    try {
      enterSpace(ME, useSpaceStore.getState().currentUser!);
      await vi.advanceTimersByTimeAsync(14_999);
      expect(jobRow("j1").status).toBe("running");
      await vi.advanceTimersByTimeAsync(1);
    } finally {
      vi.useRealTimers();
    }
    await vi.waitFor(() => expect(jobRow("j1").status).toBe("completed"));
    resetSpaceWorkForTests();
  });

  it("logs a lookup that fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    db.exec("DROP TABLE consolidation_jobs");
    await resumeConsolidationJobs(ME);
    expect(warn).toHaveBeenCalledWith("[consolidation] janitor failed", expect.anything());
  });
});
