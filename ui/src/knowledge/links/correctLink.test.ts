import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertDocument, insertLink, insertNode, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { correctLink, type LinkCorrection } from "./correctLink";

let db: Sqlite;
let bridge: FakeBridge;
let snapshots: unknown[];
beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  snapshots = [];
  bridge.on("versions_snapshot_record", ({ args }) => {
    // The row as it was when the version was asked for.
    snapshots.push({ args, row: db.prepare("SELECT link_type FROM kb_links WHERE id = ?").pluck().get(args.record_id) ?? null });
    return true;
  });
  addMe(db);
  signIn();
  insertDocument(db, { id: "d1" });
  insertNode(db, { id: "a", title: "Pump" });
  insertNode(db, { id: "b", title: "Vacuum" });
  insertLink(db, { id: "l1", source_node_id: "a", target_node_id: "b", link_type: "causes", source_document_id: "d1", source_page: 7 });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const correction = (c: Partial<LinkCorrection>): LinkCorrection => ({
  orgId: ME, linkId: "l1", who: "link check: reversed", now: "requires", reverse: false,
  sourceId: "a", targetId: "b", was: "causes", reason: "the pump needs the vacuum", userId: ME, ...c,
});
const links = () =>
  db.prepare("SELECT id, source_node_id AS s, target_node_id AS t, link_type AS type FROM kb_links ORDER BY source_node_id, link_type").all();

describe("correctLink", () => {
  it("keeps a version of the link first", async () => {
    await correctLink(correction({ now: "none" }));
    expect(bridge.calls[0].cmd).toBe("versions_snapshot_record");
    expect(snapshots).toEqual([
      { args: { org_id: ME, table: "kb_links", record_id: "l1", reason: "link check: reversed" }, row: "causes" },
    ]);
  });

  it('"none" deletes the link', async () => {
    expect(await correctLink(correction({ now: "none" }))).toBe("deleted");
    expect(count(db, "SELECT count(*) FROM kb_links")).toBe(0);
  });

  it("a type that exists between the new ends only deletes the old link", async () => {
    insertLink(db, { id: "l2", source_node_id: "b", target_node_id: "a", link_type: "requires" });
    expect(await correctLink(correction({ reverse: true }))).toBe("merged");
    expect(links()).toEqual([{ id: "l2", s: "b", t: "a", type: "requires" }]);
  });

  it.each([
    [false, "a", "b", "Corrected from causes: the pump needs the vacuum"],
    [true, "b", "a", 'Reversed from "causes": the pump needs the vacuum'],
  ])("replaces the link (reversed: %s) in one transaction", async (reverse, s, t, description) => {
    expect(await correctLink(correction({ reverse }))).toBe("replaced");
    expect(bridge.callsOf("db_transaction")).toHaveLength(1);
    expect(
      db.prepare("SELECT source_node_id AS s, target_node_id AS t, link_type, origin, ai_suggested, confirmed_by, description, source_document_id, source_page FROM kb_links").all(),
    ).toEqual([{ s, t, link_type: "requires", origin: "user", ai_suggested: 0, confirmed_by: ME, description, source_document_id: "d1", source_page: 7 }]);
  });

  it("a correction from a check keeps its origin as a suggestion", async () => {
    await correctLink(correction({ origin: "rule", reason: "x".repeat(400) }));
    const row = db.prepare("SELECT origin, ai_suggested, length(description) AS n FROM kb_links").get();
    expect(row).toEqual({ origin: "rule", ai_suggested: 1, n: 300 });
  });

  it("with the deletion failing, the old link stays and no new one appears", async () => {
    db.exec("CREATE TRIGGER keep_links BEFORE DELETE ON kb_links BEGIN SELECT RAISE(ABORT, 'links are kept'); END");
    await expect(correctLink(correction({}))).rejects.toBe("Database error: links are kept");
    expect(links()).toEqual([{ id: "l1", s: "a", t: "b", type: "causes" }]);
  });

  it("a failed snapshot does not stop the correction", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("versions_snapshot_record", () => {
      throw "Versions task failed";
    });
    expect(await correctLink(correction({ now: "none" }))).toBe("deleted");
    expect(warn).toHaveBeenCalledWith("[links] the version before a correction could not be kept", "Versions task failed");
    warn.mockRestore();
  });

  it("a correction to what the link already says leaves it", async () => {
    expect(await correctLink(correction({ now: "causes" }))).toBe("unchanged");
    expect(links()).toEqual([{ id: "l1", s: "a", t: "b", type: "causes" }]);
  });
});
