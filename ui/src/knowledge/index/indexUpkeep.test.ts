import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertDocument, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { sqlTransaction } from "../../test/nativeDb/sqliteBridge";
import { addMachine } from "../spine/testing/spineTestTree";
import { absorbMachineIndexRows } from "./absorbMachineIndexRows";
import { addIndexRow, indexRow, indexRows } from "./testing/indexTestMachine";
import { normalizeIndexAreas } from "./normalizeIndexAreas";
import { renameMachine } from "./renameMachine";
import { pinSection, saveIndexRowEdit } from "./rowEdits";
import { getIndexArea, getSystemIndex, listIndexRows, listSystemIndexes } from "./systemIndexes";

let db: Database;
let bridge: FakeBridge;
/** Runs while a version is kept, between the upkeep's read and its write. */
let duringSnapshot: (recordId: string) => void;
let snapshots: { table: string; record_id: string; reason: string }[];

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  addMachine(db, "m1", "Etcher One");
  duringSnapshot = () => {};
  snapshots = [];
  bridge.on("versions_snapshot_record", ({ args }) => {
    snapshots.push({ table: args.table, record_id: args.record_id, reason: args.reason });
    duringSnapshot(args.record_id);
    return true;
  });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("normalizeIndexAreas", () => {
  it("folds a plural and its singular into one row under the singular, with both texts", async () => {
    addIndexRow(db, "m1", "root", { content_md: "## Sub-indexes\n- [[index:vacuum-pumps]] Vacuum pumps\n- [[index:vacuum-pump]] Vacuum pump" });
    addIndexRow(db, "m1", "area:vacuum-pumps", { title: "Vacuum pumps", content_md: "## Turbo\n60000 rpm", pending_additions_md: "queued A", updated_at: "2026-01-02 00:00:00" });
    addIndexRow(db, "m1", "area:vacuum-pump", { title: "Vacuum pump", content_md: "## Roughing\n10 m3/h", updated_at: "2026-01-01 00:00:00" });
    const result = await normalizeIndexAreas(ME, "m1");
    expect(result).toEqual({ renamed: 0, merged: 1, repaired: 1, missing: [] });
    const areas = indexRows(db, "m1").filter((r) => r.index_key !== "root");
    expect(areas).toHaveLength(1);
    expect(areas[0]).toMatchObject({ index_key: "area:vacuum-pump", content_md: "## Roughing\n10 m3/h\n\n## Turbo\n60000 rpm", pending_additions_md: "queued A", version: 2 });
    expect(indexRow(db, "m1", "root")!.content_md).toBe("## Sub-indexes\n- [[index:vacuum-pump]] Vacuum pumps");
    expect(snapshots.filter((s) => s.table === "knowledge_indexes")).toHaveLength(3);
  });

  it("renames a lone area to its slug and keeps a text the keeper already holds once", async () => {
    addIndexRow(db, "m1", "area:Error Codes", { content_md: "E-417 pump fault" });
    addIndexRow(db, "m1", "area:m1-error-codes", { content_md: "E-417 pump fault", updated_at: "2020-01-01 00:00:00" });
    const result = await normalizeIndexAreas(ME, "m1");
    expect(result).toMatchObject({ renamed: 1, merged: 1 });
    expect(indexRows(db, "m1").map((r) => [r.index_key, r.content_md])).toEqual([["area:error-code", "E-417 pump fault"]]);
  });

  it("skips a group whose row changed between the read and the write", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const changed = addIndexRow(db, "m1", "area:vacuum-pumps", { content_md: "A", updated_at: "2026-01-02 00:00:00" });
    addIndexRow(db, "m1", "area:vacuum-pump", { content_md: "B" });
    duringSnapshot = (id) => {
      if (id === changed) db.prepare("UPDATE knowledge_indexes SET content_md = 'A, edited', version = version + 1 WHERE id = ?").run(id);
    };
    const result = await normalizeIndexAreas(ME, "m1");
    expect(result.merged).toBe(0);
    expect(indexRows(db, "m1").map((r) => [r.index_key, r.content_md])).toEqual([
      ["area:vacuum-pump", "B"],
      ["area:vacuum-pumps", "A, edited"],
    ]);
    expect(warn.mock.calls.map((c) => c[0])).toContain("[systemIndex] m1 area:vacuum-pump: area upkeep deferred");
  });

  it("runs over every machine of every space when called without one", async () => {
    addMachine(db, "m2");
    addIndexRow(db, "m1", "area:pumps", { content_md: "one" });
    addIndexRow(db, "m2", "area:valves", { content_md: "two" });
    expect(await normalizeIndexAreas()).toMatchObject({ renamed: 2 });
    expect(count(db, "SELECT count(*) FROM knowledge_indexes WHERE index_key IN ('area:pump', 'area:valf', 'area:valve')")).toBe(2);
  });
});

describe("renameMachine", () => {
  it.each([
    ["   ", "The new name is empty."],
    ["etcher TWO", 'Another machine is already called "etcher TWO". If they are the same machine, merge them instead.'],
  ])("refuses %j", async (name, message) => {
    addMachine(db, "m2", "Etcher Two");
    await expect(renameMachine({ orgId: ME, equipmentKey: "m1", name, reason: "user" })).rejects.toThrow(message);
  });

  it("keeps the old name as an alias and renames the root", async () => {
    addIndexRow(db, "m1", "root", { display_name: "Etcher One", title: "Etcher One" });
    expect(await renameMachine({ orgId: ME, equipmentKey: "m1", name: "  Line 3   etcher " })).toEqual({ from: "Etcher One", to: "Line 3 etcher" });
    const reg = db.prepare("SELECT display_name, aliases FROM equipment_registry WHERE equipment_key = 'm1'").get() as any;
    expect(reg).toEqual({ display_name: "Line 3 etcher", aliases: '["Etcher One"]' });
    expect(indexRow(db, "m1", "root")).toMatchObject({ display_name: "Line 3 etcher", title: "Line 3 etcher" });
    expect(snapshots).toEqual([{ table: "equipment_registry", record_id: "reg-m1", reason: "user" }]);
  });

  it("registers a machine known only by its index, or refuses one it does not know", async () => {
    addIndexRow(db, "m9", "root", { display_name: "Old pump" });
    expect(await renameMachine({ orgId: ME, equipmentKey: "m9", name: "Dry pump" })).toEqual({ from: "Old pump", to: "Dry pump" });
    expect(db.prepare("SELECT display_name, aliases FROM equipment_registry WHERE equipment_key = 'm9'").get()).toEqual({ display_name: "Dry pump", aliases: '["Old pump"]' });
    await expect(renameMachine({ orgId: ME, equipmentKey: "nope", name: "X" })).rejects.toThrow('No machine "nope".');
  });
});

describe("absorbMachineIndexRows", () => {
  beforeEach(() => {
    addIndexRow(db, "keep", "root", { content_md: "## Identity\nkeep" });
    addIndexRow(db, "keep", "area:pump", { content_md: "keep pumps", version: 3 });
    addIndexRow(db, "dup", "root", { content_md: "## Identity\ndup", pending_additions_md: "dup queued" });
    addIndexRow(db, "dup", "area:pumps", { content_md: "dup pumps", pending_additions_md: "dup pump queue" });
    addIndexRow(db, "dup", "area:rf", { content_md: "dup rf", title: "RF" });
  });

  it("queues the duplicate's root on the survivor's, joins shared areas and moves the rest", async () => {
    await absorbMachineIndexRows(ME, "dup", "keep");
    expect(indexRows(db, "dup")).toEqual([]);
    const rows = indexRows(db, "keep");
    expect(rows.map((r) => r.index_key)).toEqual(["area:pump", "area:rf", "root"]);
    expect(rows[0]).toMatchObject({ content_md: "keep pumps\n\ndup pumps", pending_additions_md: "dup pump queue", version: 4 });
    expect(rows[1]).toMatchObject({ content_md: "dup rf", title: "RF" });
    expect(rows[2]).toMatchObject({
      content_md: "## Identity\nkeep",
      stale: 1,
      pending_additions_md: "## Absorbed from merged machine dup\n## Identity\ndup\n\ndup queued",
    });
  });

  it("moves the duplicate's root when the survivor has none", async () => {
    db.prepare("DELETE FROM knowledge_indexes WHERE equipment_key = 'keep' AND index_key = 'root'").run();
    await absorbMachineIndexRows(ME, "dup", "keep");
    expect(indexRow(db, "keep", "root")).toMatchObject({ content_md: "## Identity\ndup", pending_additions_md: "dup queued" });
  });

  it("keeps the duplicate's root when its text cannot be queued", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("db_transaction", ({ args }: { args: { statements: { sql: string; params: unknown[]; method: "run" | "all" }[] } }) => {
      if (args.statements.some((s) => s.sql.includes("pending_additions_md") && s.params.some((p) => String(p).startsWith("## Absorbed"))))
        throw "Database error: disk I/O error";
      return sqlTransaction(db, args.statements);
    });
    await absorbMachineIndexRows(ME, "dup", "keep");
    expect(indexRow(db, "dup", "root")).toMatchObject({ content_md: "## Identity\ndup", pending_additions_md: "dup queued" });
    const keep = indexRow(db, "keep", "root")!;
    expect([keep.stale, keep.pending_additions_md ?? ""]).toEqual([0, ""]);
  });
});

describe("reading the index", () => {
  beforeEach(() => {
    insertDocument(db, { id: "d2", original_name: "datasheet.pdf", equipment_key: "m1", page_count: 4, deep_read_ranges: [[1, 4]] });
    addIndexRow(db, "m1", "root", {
      display_name: "Old name",
      content_md: "## Identity\nEtcher.\n## Reading coverage\n- model wrote this\n## Sub-indexes\n- [[index:Vacuum Pumps]] Vacuum pumps\n- [[index:gone]] Gone area",
    });
    addIndexRow(db, "m1", "area:vacuum-pump", { title: "Vacuum pumps", content_md: "Turbo (deep read) at 60000 rpm." });
  });

  it("presents a root with its registered name, its coverage block and its references repaired", async () => {
    const root = (await getSystemIndex(ME, "m1"))!;
    expect(root.display_name).toBe("Etcher One");
    expect(root.title).toBe("Etcher One");
    expect(root.stored_md).toContain("## Reading coverage\n- model wrote this");
    expect(root.content_md.split("\n")).toEqual([
      "## Identity",
      "Etcher.",
      "## Sub-indexes",
      "- [[index:vacuum-pump]] Vacuum pumps",
      "- Gone area",
      "",
      "### Reading coverage",
      "From the reading record, page by page (kept by Zelt, not by the index). Pages not read in depth can still be read on demand with read_document_region.",
      "- manual-m1.pdf: not read yet.",
      "- Read in full: datasheet.pdf.",
    ]);
    expect((await listSystemIndexes(ME)).map((r) => r.equipment_key)).toEqual(["m1"]);
  });

  it("lists the root first, then the areas, each presented", async () => {
    const rows = await listIndexRows(ME, "m1");
    expect(rows.map((r) => r.index_key)).toEqual(["root", "area:vacuum-pump"]);
    expect(rows[1]!.content_md).toBe("Turbo at 60000 rpm.");
    expect(rows[1]!.stored_md).toBe("Turbo (deep read) at 60000 rpm.");
  });

  it.each(["vacuum-pump", "Vacuum Pumps", "m1 vacuum pumps", "unknown"])("finds the area asked for as %j", async (slug) => {
    const area = await getIndexArea(ME, "m1", slug);
    expect(area?.index_key ?? null).toBe(slug === "unknown" ? null : "area:vacuum-pump");
  });

  it("saves a person's edit without the coverage block and drops pins of headings gone", async () => {
    const root = (await getSystemIndex(ME, "m1"))!;
    expect(await pinSection(ME, "m1", "## Identity")).toEqual(["Identity"]);
    expect(await pinSection(ME, "m1", "Sub-indexes")).toEqual(["Identity", "Sub-indexes"]);
    const edited = root.content_md.replace("## Identity\nEtcher.", "## Identity\nEtcher, line 3.");
    await saveIndexRowEdit({ id: root.id, orgId: ME, contentMd: edited.replace("## Sub-indexes", "## Areas"), pinnedSections: ["Identity", "Sub-indexes"] });
    const stored = indexRow(db, "m1", "root")!;
    expect(stored.content_md).toBe("## Identity\nEtcher, line 3.\n## Areas\n- [[index:vacuum-pump]] Vacuum pumps\n- Gone area");
    expect(JSON.parse(stored.pinned_sections)).toEqual(["Identity"]);
    expect(snapshots.at(-1)).toEqual({ table: "knowledge_indexes", record_id: root.id, reason: "user" });
    expect(await pinSection(ME, "nobody", "Identity")).toBeNull();
  });
});

