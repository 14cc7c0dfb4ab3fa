import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, addSpace, insertNode, ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { emitsFor, endScriptedReadingModel, failsFor, payloadsOf, scriptedReadingModel } from "../testing/scriptedReadings";
import { assignNodesToSlots } from "./assignNodesToSlots";
import { attachUnfiledNodes } from "./attachUnfiledNodes";
import { fileNodesByModel } from "./fileNodesByModel";
import { setNodeSlot } from "./setNodeSlot";
import { addMachine, addSlot, nodeSlot, slotRow } from "./testing/spineTestTree";

let db: Database;
let bridge: FakeBridge;
beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  addMachine(db, "m1", "Etcher One");
  addSlot(db, "m1", { id: "phys", title: "Physics and Principles" });
  addSlot(db, "m1", { id: "gas", title: "Gas and Vacuum" });
  addSlot(db, "m1", { id: "pumps", title: "Vacuum pumps and pressure control", parent_id: "gas" });
  addSlot(db, "m1", { id: "soft", title: "Software and Recipes" });
});
afterEach(() => {
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const node = (id: string, extra: Record<string, unknown> = {}) => insertNode(db, { id, title: id, document_id: "manual-m1", ...extra });
const metadata = (id: string) => JSON.parse(db.prepare("SELECT metadata FROM kb_nodes WHERE id = ?").pluck().get(id) as string);

describe("attachUnfiledNodes", () => {
  it("files the machine's waiting nodes by rule and raises the coverage", async () => {
    node("turbo", { title: "Turbo pump controller", content: "Holds the vacuum pressure.", node_type: "component", source_page_start: 4 });
    node("recipe", { title: "Recipe editor", node_type: "sw_module" });
    node("lunch", { title: "Operator lunch break" });
    node("chapter", { title: "Chapter 3: Vacuum", node_type: "chapter" });
    node("figure", { title: "Vacuum diagram", node_type: "figure" });
    node("merged", { title: "Pump", merged_into: "turbo" });
    node("placed", { title: "Pump seal", spine_slot_id: "gas" });
    expect(await attachUnfiledNodes(ME, "m1")).toEqual({ attached: 2, unfiled: 2 });
    expect(["turbo", "recipe", "lunch", "chapter", "figure", "merged", "placed"].map((id) => nodeSlot(db, id))).toEqual([
      "pumps", "soft", null, null, null, null, "gas",
    ]);
    expect(slotRow(db, "pumps")).toMatchObject({ coverage: "documented" });
    expect(slotRow(db, "gas")).toMatchObject({ coverage: "documented" });
    expect(slotRow(db, "soft")).toMatchObject({ coverage: "stub" });
    expect(slotRow(db, "phys")).toMatchObject({ coverage: "empty" });
  });

  it("takes nodes of no document only while the organisation has one machine", async () => {
    insertNode(db, { id: "loose", title: "Pump oil change", content: "vacuum" });
    addMachine(db, "m2");
    expect(await attachUnfiledNodes(ME, "m1")).toEqual({ attached: 0, unfiled: 0 });
  });

  it("does nothing for a machine without a tree", async () => {
    addMachine(db, "bare");
    insertNode(db, { id: "x", title: "Turbo pump", document_id: "manual-bare" });
    expect(await attachUnfiledNodes(ME, "bare")).toEqual({ attached: 0, unfiled: 0 });
  });
});

describe("assignNodesToSlots", () => {
  it("never files a component under the physics domain, and logs why", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    node("gauge", { title: "Pirani gauge", node_type: "component" });
    expect(await assignNodesToSlots(ME, "m1", [{ nodeId: "gauge", slotId: "phys" }])).toBe(0);
    expect(nodeSlot(db, "gauge")).toBeNull();
    expect(warn).toHaveBeenCalledWith('[spine] not filed "Pirani gauge" under "Physics and Principles": a hardware component is not a physics topic');
  });

  it("takes each node's first assignment, only into this machine's slots and only for the organisation's unfiled nodes", async () => {
    addSpace(db, TEAM);
    addMachine(db, "m2");
    addSlot(db, "m2", { id: "foreign", title: "Gas and Vacuum" });
    node("a");
    node("b");
    node("c", { spine_slot_id: "soft" });
    node("d", { merged_into: "a" });
    insertNode(db, { id: "theirs", org_id: TEAM, title: "Their pump" });
    const filed = await assignNodesToSlots(ME, "m1", [
      { nodeId: "a", slotId: "gas" },
      { nodeId: "a", slotId: "soft" },
      { nodeId: "b", slotId: "foreign" },
      { nodeId: "c", slotId: "gas" },
      { nodeId: "d", slotId: "gas" },
      { nodeId: "theirs", slotId: "gas" },
    ]);
    expect(filed).toBe(1);
    expect(["a", "b", "c", "d", "theirs"].map((id) => nodeSlot(db, id))).toEqual(["gas", null, "soft", null, null]);
    expect(slotRow(db, "foreign")).toMatchObject({ coverage: "empty" });
  });
});

describe("setNodeSlot", () => {
  it("marks a place the user chose, clears the mark otherwise, and recomputes both machines", async () => {
    addMachine(db, "m2");
    addSlot(db, "m2", { id: "other", title: "Mechanics" });
    node("n", { metadata: { value: "5 mV" }, source_page_start: 2 });
    expect(await setNodeSlot({ orgId: ME, nodeId: "n", slotId: "pumps", by: "user" })).toEqual(["m1"]);
    expect(metadata("n")).toEqual({ value: "5 mV", placed_by_user: true });
    expect(slotRow(db, "pumps")).toMatchObject({ coverage: "documented" });
    expect(await setNodeSlot({ orgId: ME, nodeId: "n", slotId: "pumps", by: "user" })).toEqual([]);
    expect(await setNodeSlot({ orgId: ME, nodeId: "n", slotId: "other", by: "tool" })).toEqual(["m1", "m2"]);
    expect(metadata("n")).toEqual({ value: "5 mV" });
    expect(slotRow(db, "other")).toMatchObject({ coverage: "documented" });
    // Coverage never falls by itself.
    expect(slotRow(db, "pumps")).toMatchObject({ coverage: "documented" });
    expect(await setNodeSlot({ orgId: ME, nodeId: "n", slotId: null, by: "user", recompute: false })).toEqual(["m2"]);
    expect(nodeSlot(db, "n")).toBeNull();
  });

  it.each([
    ["a missing node", "nope", "gas", "Node not found"],
    ["a missing slot", "n", "nope", "Target slot not found"],
  ])("refuses %s", async (_story, nodeId, slotId, message) => {
    node("n", { metadata: "not json" });
    await expect(setNodeSlot({ orgId: ME, nodeId, slotId, by: "user" })).rejects.toThrow(message);
  });

  it("reads invalid metadata as none", async () => {
    node("n", { metadata: "not json" });
    await setNodeSlot({ orgId: ME, nodeId: "n", slotId: "gas", by: "user" });
    expect(metadata("n")).toEqual({ placed_by_user: true });
  });
});

describe("fileNodesByModel", () => {
  it("sends batches of 60 with the slot paths; a failure in the third applies the two finished batches", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    for (let i = 1; i <= 130; i++)
      node(`n${String(i).padStart(3, "0")}`, { title: `Node ${i}`, content: "x".repeat(250), created_at: `2026-01-01 00:00:00` });
    node("sec", { node_type: "section" });
    // Oldest first: n001 to n130.
    db.prepare("UPDATE kb_nodes SET created_at = datetime('2026-01-01', '+' || CAST(substr(id, 2) AS INTEGER) || ' minutes') WHERE id LIKE 'n%'").run();
    const model = scriptedReadingModel(bridge);
    model.answer(
      emitsFor("node_filing", { assignments: [{ node_id: "n001", slot_id: "pumps" }, { node_id: "n070", slot_id: "gas" }, { node_id: "n002", slot_id: null }] }),
      emitsFor("node_filing", { assignments: [{ node_id: "n061", slot_id: "gas" }] }),
      failsFor("node_filing"),
    );
    const costs: number[] = [];
    expect(await fileNodesByModel({ orgId: ME, equipmentKey: "m1", documentId: "manual-m1", onCost: (c) => costs.push(c) })).toEqual({ filed: 2, remaining: 128, calls: 3 });
    expect(["n001", "n061", "n070", "n002"].map((id) => nodeSlot(db, id))).toEqual(["pumps", "gas", null, null]);
    expect(costs).toEqual([0, 0]);
    expect(warn).toHaveBeenCalledWith("[filing] batch failed; applying the completed batches", expect.anything());
    const sent = payloadsOf(model, "node_filing");
    expect(sent.map((p) => p.nodes.length)).toEqual([60, 60, 10]);
    expect(sent[0].nodes[0]).toEqual({ id: "n001", title: "Node 1", type: "fact", excerpt: "x".repeat(200) });
    expect(sent[0].slots).toContainEqual({ id: "pumps", path: "Gas and Vacuum > Vacuum pumps and pressure control", kind: "subsystem" });
    expect(model.requests[0].body.messages[1].content).toContain('"kind":"node_filing"');
  });

  it("does not file a component where the model puts it under the physics domain, and logs why", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    node("gauge", { title: "Pirani gauge", node_type: "component" });
    node("law", { title: "Gas flow regimes", node_type: "principle" });
    const model = scriptedReadingModel(bridge);
    model.answer(emitsFor("node_filing", { assignments: [{ node_id: "gauge", slot_id: "phys" }, { node_id: "law", slot_id: "phys" }] }));
    expect(await fileNodesByModel({ orgId: ME, equipmentKey: "m1" })).toEqual({ filed: 1, remaining: 1, calls: 1 });
    expect([nodeSlot(db, "gauge"), nodeSlot(db, "law")]).toEqual([null, "phys"]);
    expect(warn).toHaveBeenCalledWith('[spine] not filed "Pirani gauge" under "Physics and Principles": a hardware component is not a physics topic');
  });

  it("answers nothing for a machine without a tree", async () => {
    addMachine(db, "bare");
    expect(await fileNodesByModel({ orgId: ME, equipmentKey: "bare" })).toEqual({ filed: 0, remaining: 0, calls: 0 });
  });
});
