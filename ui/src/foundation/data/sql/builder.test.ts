// The query builder over the bridge, against the native schema: what it
// sends, and how the answers come back as rows.
import type { Database as Sqlite } from "better-sqlite3";
import { sql } from "kysely";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { addMe, insertLink, insertNode, ME } from "../../../test/fixtures";
import { installSqlBridge, sentStatements } from "../../../test/nativeDb";
import { WHOLE_ROW } from "../../../test/nativeDb/sentCalls";
import type { FakeBridge } from "../../native/fakeBridge";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { columnNames, kb_nodes } from "../schema";
import { bridgeDb, statementOf } from "./bridgeDb";
import { NO_CLIENT_TRANSACTIONS } from "./dialect";

let db: Sqlite;
let bridge: FakeBridge;
beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  insertNode(db, { id: "n1", title: "Pump", status: "approved", verified_by_user: 1, sort_order: 2 });
  insertNode(db, { id: "n2", title: "alpha valve", status: "pending_review", sort_order: 1 });
  insertNode(db, { id: "n3", title: "Zeta", status: "approved", sort_order: 3, metadata: "not json", aliases: "not json" });
  insertNode(db, { id: "n4", title: "Beta", status: "archived", supersedes_id: null, metadata: "[1,2]", aliases: '{"a":1}' });
  insertLink(db, { id: "l1", source_node_id: "n1", target_node_id: "n2", link_type: "causes" });
});
afterEach(() => uninstallFakeBridge());

const lastStatement = () => sentStatements(bridge).at(-1)!;

describe("reads", () => {
  it("writes a whole-row select out as the declared columns, and maps them back", async () => {
    const rows = await bridgeDb.selectFrom("kb_nodes").selectAll().where("id", "=", "n1").execute();
    expect(lastStatement().sql).not.toMatch(WHOLE_ROW);
    expect(lastStatement().method).toBe("all");
    expect(Object.keys(rows[0])).toEqual(columnNames(kb_nodes));
    expect(rows[0]).toMatchObject({ id: "n1", title: "Pump", org_id: ME, verified_by_user: true, metadata: {}, aliases: [] });
  });

  it("maps joined columns and aliases by position", async () => {
    const rows = await bridgeDb
      .selectFrom("kb_links as l")
      .innerJoin("kb_nodes as s", "s.id", "l.source_node_id")
      .leftJoin("kb_nodes as t", "t.id", "l.target_node_id")
      .select(["t.title as targetTitle", "l.link_type", "s.title", "t.verified_by_user as targetVerified", "l.ai_suggested"])
      .selectAll("l")
      .execute();
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      targetTitle: "alpha valve",
      link_type: "causes",
      title: "Pump",
      targetVerified: false,
      ai_suggested: true,
      id: "l1",
      origin: "legacy",
    });
  });

  // [case, query, expected rows]
  const cases: [string, () => Promise<unknown[]>, unknown[]][] = [
    ["1 reads true, 0 false", () => bridgeDb.selectFrom("kb_nodes").select(["id", "verified_by_user"]).where("id", "in", ["n1", "n2"]).orderBy("id").execute(),
      [{ id: "n1", verified_by_user: true }, { id: "n2", verified_by_user: false }]],
    ['"not json" reads as {} and []', () => bridgeDb.selectFrom("kb_nodes").select(["metadata", "aliases"]).where("id", "=", "n3").execute(),
      [{ metadata: {}, aliases: [] }]],
    ["a list in an object column reads {}, an object in a list column []", () => bridgeDb.selectFrom("kb_nodes").select(["metadata", "aliases"]).where("id", "=", "n4").execute(),
      [{ metadata: {}, aliases: [] }]],
    ["in lists", () => bridgeDb.selectFrom("kb_nodes").select("id").where("id", "in", ["n2", "n3", "nx"]).orderBy("id").execute(),
      [{ id: "n2" }, { id: "n3" }]],
    ["null tests", () => bridgeDb.selectFrom("kb_nodes").select("id").where("document_id", "is", null).where("id", "is not", null).where("org_id", "=", ME).orderBy("id", "desc").execute(),
      [{ id: "n4" }, { id: "n3" }, { id: "n2" }, { id: "n1" }]],
    ["and / or", () => bridgeDb.selectFrom("kb_nodes").select("id").where((eb) => eb.or([eb("status", "=", "archived"), eb.and([eb("status", "=", "approved"), eb("sort_order", ">", 2)])])).orderBy("id").execute(),
      [{ id: "n3" }, { id: "n4" }]],
    ["inequality, order, limit and offset", () => bridgeDb.selectFrom("kb_nodes").select("id").where("status", "!=", "archived").orderBy("sort_order", "desc").limit(2).offset(1).execute(),
      [{ id: "n1" }, { id: "n2" }]],
    ["grouping with a count read as a number", () => bridgeDb.selectFrom("kb_nodes").select(["status", sql<number>`count(*)`.as("n")]).groupBy("status").orderBy("status").execute(),
      [{ status: "approved", n: 2 }, { status: "archived", n: 1 }, { status: "pending_review", n: 1 }]],
    ["ordering by the lower-cased name", () => bridgeDb.selectFrom("kb_nodes").select("title").orderBy(sql`lower(title)`).execute(),
      [{ title: "alpha valve" }, { title: "Beta" }, { title: "Pump" }, { title: "Zeta" }]],
    ["zero rows", () => bridgeDb.selectFrom("kb_nodes").select("id").where("id", "=", "none").execute(), []],
  ];
  it.each(cases)("%s", async (_name, run, expected) => {
    expect(await run()).toEqual(expected);
    expect(lastStatement().method).toBe("all");
  });
});

describe("writes", () => {
  it("inserts many rows, binding booleans as 1 and 0 and objects as JSON text", async () => {
    await bridgeDb
      .insertInto("kb_nodes")
      .values([
        { id: "m1", org_id: ME, node_type: "fact", title: "M1", content: "", verified_by_user: false, metadata: { page: 3 }, aliases: [] },
        { id: "m2", org_id: ME, node_type: "note", title: "M2", content: "", verified_by_user: true, metadata: {}, aliases: ["x"] },
      ])
      .execute();
    expect(lastStatement().method).toBe("run");
    expect(lastStatement().params).toContain(0);
    expect(lastStatement().params).toContain('{"page":3}');
    expect(db.prepare("SELECT id, verified_by_user, metadata, aliases FROM kb_nodes WHERE id IN ('m1','m2') ORDER BY id").raw(true).all())
      .toEqual([["m1", 0, '{"page":3}', "[]"], ["m2", 1, "{}", '["x"]']]);
  });

  it("on conflict does nothing, or updates", async () => {
    await bridgeDb.insertInto("kb_nodes").values({ id: "n1", node_type: "fact", title: "Other", content: "" }).onConflict((oc) => oc.doNothing()).execute();
    expect(db.prepare("SELECT title FROM kb_nodes WHERE id = 'n1'").pluck().get()).toBe("Pump");
    await bridgeDb
      .insertInto("kb_nodes")
      .values({ id: "n1", node_type: "fact", title: "Pump 2", content: "" })
      .onConflict((oc) => oc.column("id").doUpdateSet((eb) => ({ title: eb.ref("excluded.title") })))
      .execute();
    expect(db.prepare("SELECT title FROM kb_nodes WHERE id = 'n1'").pluck().get()).toBe("Pump 2");
    expect(lastStatement().method).toBe("run");
  });

  it("updates, deletes and raw writes send run; a Date goes as ISO text", async () => {
    await bridgeDb.updateTable("kb_nodes").set({ reviewed_at: new Date(Date.UTC(2026, 0, 31, 8, 5, 9)) as unknown as string, verified_by_user: true }).where("id", "=", "n2").execute();
    expect(lastStatement().method).toBe("run");
    expect(db.prepare("SELECT reviewed_at, verified_by_user FROM kb_nodes WHERE id = 'n2'").raw(true).get()).toEqual(["2026-01-31T08:05:09.000Z", 1]);
    await sql`UPDATE kb_nodes SET aliases = json_insert(CASE WHEN json_valid(aliases) THEN aliases ELSE '[]' END, '$[#]', ${"Pumpe"}) WHERE id = ${"n3"}`.execute(bridgeDb);
    expect(lastStatement().method).toBe("run");
    expect(db.prepare("SELECT aliases FROM kb_nodes WHERE id = 'n3'").pluck().get()).toBe('["Pumpe"]');
    await bridgeDb.deleteFrom("kb_links").where("id", "=", "l1").execute();
    expect(lastStatement().method).toBe("run");
    expect(db.prepare("SELECT count(*) FROM kb_links").pluck().get()).toBe(0);
  });

  it("refuses undefined before anything is sent", async () => {
    const before = bridge.calls.length;
    await expect(bridgeDb.updateTable("kb_nodes").set({ title: "x" }).where("id", "=", undefined as unknown as string).execute()).rejects.toThrow(/undefined/);
    expect(bridge.calls.length).toBe(before);
  });

  it("renders a statement for a batch without sending it", () => {
    const before = bridge.calls.length;
    expect(statementOf(bridgeDb.deleteFrom("kb_nodes").where("id", "=", "n1"))).toEqual({
      sql: 'delete from "kb_nodes" where "id" = ?',
      params: ["n1"],
      method: "run",
    });
    expect(bridge.calls.length).toBe(before);
  });

  it("opens no client transaction", async () => {
    const before = bridge.calls.length;
    await expect(bridgeDb.transaction().execute(async (tx) => tx.deleteFrom("kb_nodes").execute())).rejects.toThrow(NO_CLIENT_TRANSACTIONS);
    expect(bridge.calls.length).toBe(before);
    expect(db.prepare("SELECT count(*) FROM kb_nodes").pluck().get()).toBe(4);
  });

  it("a failure rejects with the bridge's text", async () => {
    await expect(bridgeDb.insertInto("kb_nodes").values({ id: "n1", node_type: "fact", title: "dup", content: "" }).execute())
      .rejects.toBe("Database error: UNIQUE constraint failed: kb_nodes.id");
  });
});
