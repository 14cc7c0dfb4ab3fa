import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertNode, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { invalidateCoverageCache } from "./coverageCache";
import { classSelection } from "./anatomyClasses";
import { applySpineOps } from "./applySpineOps";
import { bootstrapSpine } from "./bootstrapSpine";
import { buildCoverageMap } from "./coverageMap";
import { listSpine } from "./spineSlots";
import { addMachine, addSlot, nodeSlot, opsLog, slotRow } from "./testing/spineTestTree";

let db: Database;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  // The map is kept ten minutes; each test starts as a fresh page.
  invalidateCoverageCache();
  addMachine(db, "m1", "Etcher One");
  addSlot(db, "m1", { id: "gas", title: "Gas and Vacuum" });
  addSlot(db, "m1", { id: "pumps", title: "Pumps", parent_id: "gas", coverage: "stub" });
  addSlot(db, "m1", { id: "turbo", title: "Turbo", parent_id: "pumps", kind: "component" });
  addSlot(db, "m1", { id: "vac", title: "Vacuum control", parent_id: "gas" });
  insertNode(db, { id: "n1", title: "Turbo pump", document_id: "manual-m1", spine_slot_id: "pumps" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const patch = (ops: any[], source: any = "patch", equipmentKey = "m1") => applySpineOps({ orgId: ME, equipmentKey, ops, source });

describe("applySpineOps", () => {
  it("merging a stub slot into an empty one makes it a stub, refiles the nodes and moves the children", async () => {
    expect(await patch([{ type: "merge", slotId: "pumps", intoSlotId: "vac" }])).toEqual({ applied: 1, rejected: 0, rejectionReasons: [] });
    expect(slotRow(db, "pumps")).toBeUndefined();
    expect(slotRow(db, "vac")).toMatchObject({ coverage: "stub", parent_id: "gas" });
    expect(slotRow(db, "turbo")).toMatchObject({ parent_id: "vac" });
    expect(nodeSlot(db, "n1")).toBe("vac");
  });

  it("removing a slot moves its children up and unfiles its nodes", async () => {
    await patch([{ type: "remove", slotId: "pumps" }]);
    expect(slotRow(db, "pumps")).toBeUndefined();
    expect(slotRow(db, "turbo")).toMatchObject({ parent_id: "gas" });
    expect(nodeSlot(db, "n1")).toBeNull();
  });

  it("logs every operation, applied or refused, with its reason", async () => {
    const ops = [
      { type: "add", id: "abate", parentId: "gas", title: " Abatement ", kind: "subsystem", origin: "document" },
      { type: "rename", slotId: "gone", title: "X" },
      { type: "update_coverage", slotId: "vac", coverage: "verified" },
      { type: "update_summary", slotId: "vac", summary: "Throttle valve and gauges." },
    ];
    expect(await patch(ops)).toEqual({ applied: 2, rejected: 2, rejectionReasons: ["slot does not exist", "verified is a user action only"] });
    expect(opsLog(db)).toEqual([
      { equipment_key: "m1", op: ops[0], source: "patch", applied: 1, reject_reason: null },
      { equipment_key: "m1", op: ops[1], source: "patch", applied: 0, reject_reason: "slot does not exist" },
      { equipment_key: "m1", op: ops[2], source: "patch", applied: 0, reject_reason: "verified is a user action only" },
      { equipment_key: "m1", op: ops[3], source: "patch", applied: 1, reject_reason: null },
    ]);
    expect(slotRow(db, "abate")).toMatchObject({ title: "Abatement", parent_id: "gas", origin: "document", coverage: "empty" });
    expect(slotRow(db, "vac")).toMatchObject({ summary: "Throttle valve and gauges.", coverage: "empty" });
  });

  it("a patch may not rename the user's slot; the user's own rename applies and makes a slot the user's", async () => {
    addSlot(db, "m1", { id: "mine", title: "My pumps", parent_id: "gas", origin: "user" });
    expect((await patch([{ type: "rename", slotId: "mine", title: "Pumps 2" }])).rejectionReasons).toEqual(["user-origin slot: needs user confirmation"]);
    expect(slotRow(db, "mine")).toMatchObject({ title: "My pumps" });
    await patch([{ type: "rename", slotId: "vac", title: "Pressure control" }], "user");
    expect(slotRow(db, "vac")).toMatchObject({ title: "Pressure control", origin: "user" });
    expect((await patch([{ type: "remove", slotId: "vac" }])).rejectionReasons).toEqual(["user-origin slot: needs user confirmation"]);
  });

  it("a slot of another machine does not exist for this one", async () => {
    addMachine(db, "m2");
    addSlot(db, "m2", { id: "other", title: "Other domain" });
    addSlot(db, "m2", { id: "otherSub", title: "Other subsystem", parent_id: "other" });
    const result = await patch([
      { type: "rename", slotId: "otherSub", title: "Taken" },
      { type: "merge", slotId: "pumps", intoSlotId: "otherSub" },
      { type: "move", slotId: "vac", newParentId: "other" },
      { type: "add", id: "x", parentId: "other", title: "Sneaked", kind: "subsystem", origin: "document" },
    ]);
    expect(result.rejectionReasons).toEqual(["slot does not exist", "slot does not exist", "new parent does not exist", "parent does not exist"]);
    expect(slotRow(db, "otherSub")).toMatchObject({ title: "Other subsystem" });
    expect(nodeSlot(db, "n1")).toBe("pumps");
  });

  it("a changed tree shows in the coverage map at once", async () => {
    const before = await buildCoverageMap(ME);
    await patch([{ type: "update_coverage", slotId: "gas", coverage: "stub" }]);
    const after = await buildCoverageMap(ME);
    expect(before).toContain("- Gas and Vacuum: NO documentation yet");
    expect(after).toContain("- Gas and Vacuum: 1 knowledge nodes, coverage stub");
  });

  it("a failing log write is reported and the operations stand", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    db.exec("DROP TABLE spine_ops_log");
    expect(await patch([{ type: "update_summary", slotId: "vac", summary: "S" }])).toMatchObject({ applied: 1 });
    expect(warn).toHaveBeenCalledWith("[spine] op log failed", expect.anything());
    expect(slotRow(db, "vac")).toMatchObject({ summary: "S" });
  });
});

describe("listSpine", () => {
  it("orders by sort order, then title, then id", async () => {
    addSlot(db, "m1", { id: "b-twin", title: "Pumps", parent_id: "gas" });
    addSlot(db, "m1", { id: "a-twin", title: "Pumps", parent_id: "gas" });
    addSlot(db, "m1", { id: "first", title: "Zeolite trap", parent_id: "gas" });
    db.prepare("UPDATE spine_slots SET sort_order = -1 WHERE id = 'first'").run();
    expect((await listSpine(ME, "m1")).map((s) => s.id)).toEqual(["first", "gas", "a-twin", "b-twin", "pumps", "turbo", "vac"]);
  });
});

describe("bootstrapSpine", () => {
  it("seeds the class's domains and subsystems, the user's additions as the user's, and records the class", async () => {
    addMachine(db, "etch", "Etcher Two");
    const selection = classSelection("plasma-etcher");
    const domains = selection.domains.map((d, i) => (i === 2 ? { ...d, userAdded: ["Cryo pumps"] } : d));
    const result = await bootstrapSpine({ orgId: ME, equipmentKey: "etch", selection: { classKey: selection.classKey, domains } });
    expect(result).toEqual({ applied: 31, rejected: 0, rejectionReasons: [] });
    const slots = await listSpine(ME, "etch");
    expect(slots.filter((s) => s.kind === "domain").map((s) => s.title)).toEqual([
      "Electronics and Control",
      "Gas and Vacuum",
      "Mechanics and Handling",
      "Physics and Principles",
      "Plasma Source and Chamber",
      "Process and Materials",
      "Software and Recipes",
    ]);
    const gas = slots.find((s) => s.title === "Gas and Vacuum")!;
    expect(slots.filter((s) => s.parentId === gas.id).map((s) => [s.title, s.origin])).toEqual([
      ["Abatement", "prior"],
      ["Cryo pumps", "user"],
      ["Gas panel and MFCs", "prior"],
      ["Vacuum pumps and pressure control", "prior"],
    ]);
    expect(db.prepare("SELECT machine_class FROM equipment_registry WHERE equipment_key = 'etch'").pluck().get()).toBe("plasma-etcher");
    expect(count(db, "SELECT count(*) FROM spine_ops_log WHERE equipment_key = 'etch' AND source = 'bootstrap' AND applied = 1")).toBe(31);
  });
});
