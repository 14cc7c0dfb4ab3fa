import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { addIndexRow, indexRow } from "../../../knowledge/index/testing/indexTestMachine";
import { addSlot, opsLog, slotRow } from "../../../knowledge/spine/testing/spineTestTree";
import { addMe, insertDocument, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { executeConfirmedToolCall, executeToolCall } from "../calls/executeToolCall";
import { clearToolRegistry, toolHandlers } from "../registry";
import type { ToolArguments, ToolContext } from "../types";
import { registerTeachingToolHandlers } from "./registerTeachingToolHandlers";

let db: Database;
let bridge: FakeBridge;
const CONTEXT: ToolContext = { userId: ME, orgId: ME, equipmentKey: "acme-b" };
const run = (name: string, args: ToolArguments, context = CONTEXT) => executeConfirmedToolCall({ name, arguments: args }, context);
const ask = (name: string, args: ToolArguments, context = CONTEXT) => executeToolCall({ name, arguments: args }, context);
const refused = (name: string, error: string) => ({ toolName: name, success: false, error });

const machine = (key: string, name: string, extra: Record<string, unknown> = {}) =>
  insertRow(db, "equipment_registry", { id: `r-${key}`, org_id: ME, equipment_key: key, display_name: name, ...extra });
const events = () => db.prepare("SELECT kind, equipment_key, payload FROM teaching_events ORDER BY context_version").all().map((e: any) => ({ ...e, payload: JSON.parse(e.payload) }));
const registry = () => db.prepare("SELECT equipment_key, display_name, parent_key, aliases FROM equipment_registry ORDER BY equipment_key").all();

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  registerTeachingToolHandlers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  bridge.on("versions_snapshot_record", () => true);
  machine("acme-b", "Etcher B");
  machine("acme-c", "Etcher C");
});
afterEach(() => {
  clearToolRegistry();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("adjust_skeleton", () => {
  beforeEach(() => {
    addSlot(db, "acme-b", { id: "gas", title: "Gas and Vacuum" });
    addSlot(db, "acme-b", { id: "pumps", title: "Pumps", parent_id: "gas" });
  });

  it("renames a slot the machine class proposed, as the user's own", async () => {
    expect(slotRow(db, "pumps")).toMatchObject({ origin: "prior" });
    expect(await run("adjust_skeleton", { operation: "rename", slot_title: "pumps", detail: "Vacuum pumps" })).toEqual({
      toolName: "adjust_skeleton",
      success: true,
      data: { applied: 1, machine: "Etcher B", note: "The anatomy panel reflects this immediately.", artifacts: [{ kind: "system_index", id: "acme-b", label: "System Index: Etcher B" }] },
    });
    expect(slotRow(db, "pumps")).toMatchObject({ title: "Vacuum pumps", origin: "user" });
    expect(opsLog(db)).toEqual([{ equipment_key: "acme-b", op: { type: "rename", slotId: "pumps", title: "Vacuum pumps" }, source: "user", applied: 1, reject_reason: null }]);
    expect(events()).toEqual([{ kind: "skeleton", equipment_key: "acme-b", payload: { note: "rename pumps -> Vacuum pumps" } }]);
  });

  it("adds a subsystem under a slot, or a domain without one", async () => {
    expect(await run("adjust_skeleton", { operation: "add", slot_title: "Turbo pump", detail: "Gas and vacuum" })).toMatchObject({ success: true });
    expect(await run("adjust_skeleton", { operation: "add", slot_title: "Software" })).toMatchObject({ success: true });
    expect(db.prepare("SELECT title, kind, origin, parent_id FROM spine_slots WHERE origin = 'user' ORDER BY title").all()).toEqual([
      { title: "Software", kind: "domain", origin: "user", parent_id: null },
      { title: "Turbo pump", kind: "subsystem", origin: "user", parent_id: "gas" },
    ]);
  });

  it.each([
    [{ operation: "rename", slot_title: "Pumps" }, "detail is required for rename (the new title)."],
    [{ operation: "merge", slot_title: "Pumps" }, "detail is required for merge (the surviving slot title)."],
    [{ operation: "rename", slot_title: "Pumps", detail: "x", equipment_key: "wet etcher" }, 'No machine matches "wet etcher". Registered machines: acme-b (Etcher B); acme-c (Etcher C). Retry with one of these equipment_key values.'],
  ])("refuses %j before the card", async (args, refusal) => {
    expect(await ask("adjust_skeleton", args)).toEqual(refused("adjust_skeleton", refusal));
  });

  it.each([
    [{ operation: "add", slot_title: "Valve", detail: "Plumbing" }, 'No slot titled "Plumbing" to add under'],
    [{ operation: "rename", slot_title: "Stage", detail: "x" }, 'No slot titled "Stage"'],
    [{ operation: "merge", slot_title: "Pumps", detail: "Stage" }, "Both slot_title and detail (surviving slot) must match existing slots"],
    [{ operation: "move", slot_title: "Pumps", detail: "Stage" }, 'No slot titled "Stage" to move under'],
    [{ operation: "move", slot_title: "Gas and Vacuum", detail: "Pumps" }, expect.stringMatching(/^Rejected: ./)],
  ])("refuses %j when it runs", async (args, refusal) => {
    expect(await run("adjust_skeleton", args)).toEqual(refused("adjust_skeleton", refusal as string));
    expect(events()).toEqual([]);
  });

  it("names an operation it does not know, for a call past the declared values", async () => {
    expect(await toolHandlers.get("adjust_skeleton")!({ operation: "delete", slot_title: "Pumps" }, CONTEXT)).toEqual(refused("adjust_skeleton", "Unknown operation: delete"));
  });
});

describe("merge_machines and rename_machine", () => {
  it("merges a duplicate into the conversation's machine", async () => {
    insertDocument(db, { id: "dc", equipment_key: "acme-c" });
    expect(await run("merge_machines", { duplicate: "Etcher C" })).toEqual({
      toolName: "merge_machines",
      success: true,
      data: { merged: "acme-c", into: "acme-b", note: "Documents, teachings, and aliases moved to the canonical machine.", artifacts: [{ kind: "system_index", id: "acme-b", label: "System Index: Etcher B" }] },
    });
    expect(registry()).toEqual([{ equipment_key: "acme-b", display_name: "Etcher B", parent_key: null, aliases: '["acme-c"]' }]);
    expect(events()).toEqual([{ kind: "identity", equipment_key: "acme-b", payload: { note: "Etcher C is the same machine as Etcher B (merged)" } }]);
  });

  it.each([
    [{ duplicate: "acme-b" }, "duplicate and canonical resolve to the same machine; name two different records."],
    [{ duplicate: "pump" }, 'duplicate: No machine matches "pump". Registered machines: acme-b (Etcher B); acme-c (Etcher C). Retry with one of these equipment_key values.'],
    [{ duplicate: "acme-b", canonical: "pump" }, 'canonical: No machine matches "pump". Registered machines: acme-b (Etcher B); acme-c (Etcher C). Retry with one of these equipment_key values.'],
  ])("refuses to merge %j", async (args, refusal) => {
    expect(await ask("merge_machines", args)).toEqual(refused("merge_machines", refusal));
  });

  it("renames the machine, keeping the old name as an alias", async () => {
    addIndexRow(db, "acme-b", "root", { display_name: "Etcher B", title: "Etcher B" });
    expect(await run("rename_machine", { new_name: "Line 3  etcher" })).toEqual({
      toolName: "rename_machine",
      success: true,
      data: { machine: "acme-b", from: "Etcher B", to: "Line 3 etcher", note: "The old name stays as an alias.", artifacts: [{ kind: "system_index", id: "acme-b", label: "System Index: Line 3 etcher" }] },
    });
    expect(registry()[0]).toMatchObject({ display_name: "Line 3 etcher", aliases: '["Etcher B"]' });
    expect(indexRow(db, "acme-b", "root")).toMatchObject({ display_name: "Line 3 etcher" });
    expect(events()).toEqual([{ kind: "identity", equipment_key: "acme-b", payload: { note: "Etcher B is now called Line 3 etcher (renamed)" } }]);
  });

  it("refuses a name another machine has before the card", async () => {
    expect(await ask("rename_machine", { new_name: "etcher c" })).toEqual(
      refused("rename_machine", 'Another machine (acme-c) is already called "etcher c". If they are the same machine, use merge_machines.'),
    );
  });
});

describe("set_machine_family", () => {
  it("makes the machines generations of a new family machine", async () => {
    expect(await run("set_machine_family", { family_name: "Acme platform", generations: "Etcher B, acme-c, etcher b" })).toEqual({
      toolName: "set_machine_family",
      success: true,
      data: {
        family_key: "acme-platform",
        generations: ["acme-b", "acme-c"],
        note: "Generations now inherit the family's knowledge; file shared documents on the family.",
        artifacts: [{ kind: "system_index", id: "acme-platform", label: "System Index: Acme platform" }],
      },
    });
    expect(registry()).toEqual([
      { equipment_key: "acme-b", display_name: "Etcher B", parent_key: "acme-platform", aliases: "[]" },
      { equipment_key: "acme-c", display_name: "Etcher C", parent_key: "acme-platform", aliases: "[]" },
      { equipment_key: "acme-platform", display_name: "Acme platform", parent_key: null, aliases: "[]" },
    ]);
    expect(events()).toEqual([
      { kind: "identity", equipment_key: "acme-platform", payload: { note: "Etcher B and Etcher C are generations of Acme platform; shared knowledge lives at the family level" } },
    ]);
  });

  it.each([
    ["a family named like a generation", {}, { family_name: "ACME B", generations: "acme-b, acme-c" }, '"ACME B" resolves to the same key as one of the generations; pick a distinct family name (e.g. add "platform")'],
    ["one generation twice", {}, { family_name: "Acme", generations: "acme-b, Etcher B" }, "Name at least two DISTINCT generations to form a family"],
    ["a name with no letters", {}, { family_name: "---", generations: "acme-b, acme-c" }, "family_name must contain letters or digits (used to build the family key)"],
    ["a family that is a generation", { parent: true }, { family_name: "Acme D", generations: "acme-b, acme-c" }, '"Acme D" is already a generation of another family; pick a different name'],
    ["a machine with its own documents", { documents: true }, { family_name: "Acme D", generations: "acme-b, acme-c" }, '"Acme D" matches an existing machine with its own documents; pick a distinct family name'],
    ["a generation that is a family", { family: true }, { family_name: "Acme", generations: "acme-b, acme-c" }, "Etcher C is itself a family; name its generations directly instead"],
  ])("refuses %s", async (_story, setUp: { parent?: boolean; documents?: boolean; family?: boolean }, args, refusal) => {
    if (setUp.parent || setUp.documents) machine("acme-d", "Acme D", setUp.parent ? { parent_key: "acme-x" } : {});
    if (setUp.documents) insertDocument(db, { id: "dd", equipment_key: "acme-d" });
    if (setUp.family) machine("acme-c1", "Etcher C1", { parent_key: "acme-c" });
    expect(await run("set_machine_family", args)).toEqual(refused("set_machine_family", refusal));
  });

  it.each([
    [{ family_name: "Acme", generations: "acme-b" }, "generations must name at least two machines, comma-separated."],
    [{ family_name: "Acme", generations: "acme-b, pump" }, 'No machine matches "pump". Registered machines: acme-b (Etcher B); acme-c (Etcher C). Retry with one of these equipment_key values.'],
  ])("refuses %j before the card", async (args, refusal) => {
    expect(await ask("set_machine_family", args)).toEqual(refused("set_machine_family", refusal));
  });
});

describe("pin_index_section", () => {
  it("pins a heading of the machine's index", async () => {
    expect(await run("pin_index_section", { section_title: "No machine index" })).toEqual(refused("pin_index_section", "This machine has no System Index yet."));
    addIndexRow(db, "acme-b", "root", { content_md: "## Key specs\n- 5 mbar" });
    expect(await run("pin_index_section", { section_title: "## Key specs" })).toMatchObject({ success: true, data: { pinned: ["Key specs"], machine: "Etcher B" } });
    expect(indexRow(db, "acme-b", "root")!.pinned_sections).toBe('["Key specs"]');
  });
});
