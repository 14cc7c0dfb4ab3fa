import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, insertDocument, insertNode, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { sqlTransaction } from "../../test/nativeDb/sqliteBridge";
import { addIndexRow, indexRows } from "../index/testing/indexTestMachine";
import { addMachine, addSlot } from "../spine/testing/spineTestTree";
import { confirmEquipmentMerge, dismissEquipmentDuplicate } from "./confirmEquipmentMerge";
import { findMachine } from "./findMachine";
import { machineKeySlug } from "./machineKeySlug";
import { resolveEquipmentIdentity } from "./resolveEquipmentIdentity";

describe("machineKeySlug", () => {
  it.each([
    ["Acme BW-300", "acme-bw-300"],
    ["  --Ätzer 2000__Pro--", "ätzer-2000-pro"],
    ["!!!", "unknown-equipment"],
    ["", "unknown-equipment"],
  ])("%j gives %j", (text, key) => {
    expect(machineKeySlug(text)).toBe(key);
  });
});

let db: Database;
let bridge: FakeBridge;
beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  bridge.on("versions_snapshot_record", () => true);
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const registry = () =>
  db.prepare("SELECT equipment_key, display_name, aliases, possible_duplicate_of, taught_version FROM equipment_registry ORDER BY equipment_key").all();

describe("findMachine", () => {
  beforeEach(() => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    db.prepare("UPDATE equipment_registry SET aliases = '[\"Old Etcher\"]' WHERE equipment_key = 'acme-bw300'").run();
    addMachine(db, "dry-pump", "Dry pump");
  });

  it.each([
    ["acme-bw300", null, "acme-bw300"],
    ["ACME BW300", null, "acme-bw300"],
    ["line 3 ETCHER", null, "acme-bw300"],
    ["old-etcher", null, "acme-bw300"],
    [null, "dry-pump", "dry-pump"],
  ])("%j (conversation machine %j) is %s", async (given, context, key) => {
    expect((await findMachine(ME, given, context)).equipmentKey).toBe(key);
  });

  it.each([
    ["wet pump", null, 'No machine matches "wet pump". Registered machines: acme-bw300 (Line 3 etcher); dry-pump (Dry pump). Retry with one of these equipment_key values.'],
    [null, null, "This org has 2 machines; pass machine. Registered: acme-bw300 (Line 3 etcher); dry-pump (Dry pump)."],
  ])("refuses %j", async (given, context, message) => {
    await expect(findMachine(ME, given, context, "machine")).rejects.toThrow(message);
  });

  it("takes the only machine, and says none when there is none", async () => {
    db.prepare("DELETE FROM equipment_registry WHERE equipment_key = 'dry-pump'").run();
    expect(await findMachine(ME)).toEqual({ equipmentKey: "acme-bw300", displayName: "Line 3 etcher" });
    db.prepare("DELETE FROM equipment_registry").run();
    await expect(findMachine(ME, "x")).rejects.toThrow('No machine matches "x". Registered machines: none. Retry');
  });
});

describe("resolveEquipmentIdentity", () => {
  beforeEach(() => {
    addMachine(db, "acme-bw300", "Line 3 etcher");
    db.prepare("UPDATE equipment_registry SET aliases = '[\"bw-300-old\"]' WHERE equipment_key = 'acme-bw300'").run();
  });

  it("answers a machine known by its key or an alias", async () => {
    for (const proposed of ["Acme BW300", "BW 300 Old"])
      expect(await resolveEquipmentIdentity({ orgId: ME, proposedKey: proposed, displayName: "x" })).toEqual({ equipmentKey: "acme-bw300", possibleDuplicateOf: null });
    expect(registry()).toHaveLength(1);
  });

  it("registers a key equal in letters and digits only as a possible duplicate", async () => {
    const answer = await resolveEquipmentIdentity({ orgId: ME, proposedKey: "AcmeBW 300", displayName: "Acme BW 300" });
    expect(answer).toEqual({ equipmentKey: "acmebw-300", possibleDuplicateOf: { key: "acme-bw300", displayName: "Line 3 etcher" } });
    expect(registry()).toContainEqual({ equipment_key: "acmebw-300", display_name: "Acme BW 300", aliases: "[]", possible_duplicate_of: "acme-bw300", taught_version: 0 });
    await dismissEquipmentDuplicate(ME, "acmebw-300");
    expect(db.prepare("SELECT possible_duplicate_of FROM equipment_registry WHERE equipment_key = 'acmebw-300'").pluck().get()).toBeNull();
  });

  it("leaves one row after two identical inserts at once", async () => {
    const both = await Promise.all([1, 2].map(() => resolveEquipmentIdentity({ orgId: ME, proposedKey: "Dry Pump", displayName: "Dry pump" })));
    expect(both.map((a) => a.equipmentKey)).toEqual(["dry-pump", "dry-pump"]);
    expect(db.prepare("SELECT count(*) FROM equipment_registry WHERE equipment_key = 'dry-pump'").pluck().get()).toBe(1);
  });
});

describe("confirmEquipmentMerge", () => {
  beforeEach(() => {
    addMachine(db, "keep", "Etcher");
    addMachine(db, "dup", "Etcher 2");
    db.prepare("UPDATE equipment_registry SET taught_version = 2 WHERE equipment_key = 'keep'").run();
    db.prepare("UPDATE equipment_registry SET taught_version = 5, possible_duplicate_of = 'keep' WHERE equipment_key = 'dup'").run();
    insertRow(db, "teaching_events", { id: "t1", org_id: ME, equipment_key: "dup", kind: "fact", payload: { note: "x" }, context_version: 5 });
    insertDocument(db, { id: "d-dup", equipment_key: "dup" });
    addSlot(db, "keep", { id: "k-pumps", title: "Vacuum pumps" });
    addSlot(db, "dup", { id: "d-pumps", title: "Pumps" });
    insertNode(db, { id: "n1", title: "Turbo pump", node_type: "component", document_id: "d-dup", spine_slot_id: "d-pumps" });
    addIndexRow(db, "keep", "root", { content_md: "## Identity\nkeep" });
    addIndexRow(db, "dup", "root", { content_md: "## Identity\ndup" });
  });

  it("moves the documents and events, keeps the larger taught version, adds the alias and absorbs the index and tree", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    await confirmEquipmentMerge({ orgId: ME, duplicateKey: "dup", canonicalKey: "keep" });
    expect(registry()).toEqual([{ equipment_key: "keep", display_name: "Etcher", aliases: '["dup"]', possible_duplicate_of: null, taught_version: 5 }]);
    expect(db.prepare("SELECT equipment_key FROM teaching_events WHERE id = 't1'").pluck().get()).toBe("keep");
    expect(db.prepare("SELECT equipment_key FROM kb_documents WHERE id = 'd-dup'").pluck().get()).toBe("keep");
    expect(indexRows(db, "dup")).toEqual([]);
    expect(indexRows(db, "keep")[0]!.pending_additions_md).toBe("## Absorbed from merged machine dup\n## Identity\ndup");
    expect(db.prepare("SELECT count(*) FROM spine_slots WHERE equipment_key = 'dup'").pluck().get()).toBe(0);
    expect(db.prepare("SELECT spine_slot_id FROM kb_nodes WHERE id = 'n1'").pluck().get()).toBe("k-pumps");
    expect(info.mock.calls.map((c) => c[0])).toContain("[merge] duplicate spine dissolved: 1 slots, 1 nodes refiled");
  });

  it("changes nothing when the registry's batch fails", async () => {
    bridge.on("db_transaction", ({ args }: { args: { statements: { sql: string; params: unknown[]; method: "run" | "all" }[] } }) => {
      if (args.statements.some((s) => s.sql.startsWith("delete from \"equipment_registry\""))) throw "Database error: database is locked";
      return sqlTransaction(db, args.statements);
    });
    const before = { registry: registry(), events: db.prepare("SELECT * FROM teaching_events").all(), docs: db.prepare("SELECT id, equipment_key FROM kb_documents").all() };
    await expect(confirmEquipmentMerge({ orgId: ME, duplicateKey: "dup", canonicalKey: "keep" })).rejects.toBe("Database error: database is locked");
    expect({ registry: registry(), events: db.prepare("SELECT * FROM teaching_events").all(), docs: db.prepare("SELECT id, equipment_key FROM kb_documents").all() }).toEqual(before);
    expect(indexRows(db, "dup")).toHaveLength(1);
  });

  it("does nothing without the machine that stays", async () => {
    await confirmEquipmentMerge({ orgId: ME, duplicateKey: "dup", canonicalKey: "nobody" });
    expect(registry()).toHaveLength(2);
  });
});
