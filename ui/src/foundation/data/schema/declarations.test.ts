// The declarations against the database the native set-up really makes.
import type { Database as Sqlite } from "better-sqlite3";
import { sql } from "kysely";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { addMe, insertRow, ME } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { bridgeDb } from "../sql/bridgeDb";
import { columnNames, tables, type Column, type ColumnDefault, type TableDeclaration } from ".";

interface NativeColumn {
  name: string;
  type: string;
  notnull: number;
  dflt_value: string | null;
  pk: number;
}

const STORAGE: Record<Column["kind"], string> = {
  text: "TEXT",
  integer: "INTEGER",
  real: "REAL",
  boolean: "INTEGER",
  blob: "BLOB",
  "json-object": "TEXT",
  "json-list": "TEXT",
  json: "TEXT",
};

/** A declared default as SQLite's table_info writes it (outer brackets off). */
function nativeDefault(d: ColumnDefault | undefined): string | null {
  if (d === undefined) return null;
  if (typeof d === "object") return d.sql;
  if (typeof d === "boolean") return d ? "1" : "0";
  if (typeof d === "number") return String(d);
  return `'${d.replaceAll("'", "''")}'`;
}
const unbracketed = (v: string | null) => (v !== null && v.startsWith("(") && v.endsWith(")") ? v.slice(1, -1) : v);

/**
 * Where the schema of a fresh native database may differ from the
 * declarations (a column's default, a column's unique index), with what the
 * native schema has instead. Empty: the declarations follow the native schema
 * in every column. An entry is checked while it is listed, so one that the
 * native side mends fails until it is taken off.
 */
const NATIVE_DIFFERENCES: Record<string, string | null> = {};

let db: Sqlite;
beforeEach(() => {
  db = installSqlBridge().db;
});
afterEach(() => uninstallFakeBridge());

const declared = Object.values(tables) as TableDeclaration[];
const nativeColumns = (t: string) => db.prepare(`SELECT * FROM pragma_table_info(?)`).all(t) as NativeColumn[];
const indexColumns = (index: string) =>
  (db.prepare(`SELECT name FROM pragma_index_info(?) ORDER BY seqno`).all(index) as { name: string }[]).map((r) => r.name);
const indexesOf = (t: string) =>
  db.prepare(`SELECT name, "unique" AS isUnique FROM pragma_index_list(?)`).all(t) as { name: string; isUnique: number }[];

describe("every declared table against the native schema", () => {
  it.each(declared.map((t) => [t.name, t] as const))("%s", (name, t) => {
    const native = new Map(nativeColumns(name).map((c) => [c.name, c]));
    expect(native.size, `${name} exists natively`).toBeGreaterThan(0);
    const differences: string[] = [];
    for (const [columnName, column] of Object.entries(t.columns)) {
      const n = native.get(columnName);
      if (!n) {
        differences.push(`${name}.${columnName} missing`);
        continue;
      }
      if (n.type.toUpperCase() !== STORAGE[column.kind]) differences.push(`${name}.${columnName} stored as ${n.type}`);
      if (unbracketed(n.dflt_value) !== nativeDefault(column.default)) {
        const key = `${name}.${columnName} default`;
        if (!(key in NATIVE_DIFFERENCES)) differences.push(`${key}: native ${n.dflt_value}, declared ${nativeDefault(column.default)}`);
      }
    }
    const key = t.key ?? Object.entries(t.columns).filter(([, c]) => c.key).map(([c]) => c);
    const nativeKey = [...native.values()].filter((c) => c.pk > 0).sort((a, b) => a.pk - b.pk).map((c) => c.name);
    if (JSON.stringify(key) !== JSON.stringify(nativeKey)) differences.push(`${name} key (${nativeKey}) declared (${key})`);
    for (const [columnName, column] of Object.entries(t.columns)) {
      if (!column.unique) continue;
      const unique = indexesOf(name).some((i) => i.isUnique && JSON.stringify(indexColumns(i.name)) === JSON.stringify([columnName]));
      if (!unique && !(`${name}.${columnName} unique` in NATIVE_DIFFERENCES)) differences.push(`${name}.${columnName} not unique`);
    }
    for (const [index, columns] of Object.entries(t.indexes ?? {}))
      if (JSON.stringify(indexColumns(index)) !== JSON.stringify(columns)) differences.push(`${name} index ${index}`);
    expect(differences).toEqual([]);
  });

  it("lists each native difference only while it is still there", () => {
    for (const [key, nativeValue] of Object.entries(NATIVE_DIFFERENCES)) {
      const [table, rest] = key.split(".");
      const [columnName, what] = rest.split(" ");
      if (what === "default") {
        const n = nativeColumns(table).find((c) => c.name === columnName);
        expect(unbracketed(n?.dflt_value ?? null), key).toBe(nativeValue);
      } else {
        const unique = indexesOf(table).some((i) => i.isUnique && JSON.stringify(indexColumns(i.name)) === JSON.stringify([columnName]));
        expect(unique, key).toBe(false);
      }
    }
  });
});

describe("column defaults as the native schema fills them", () => {
  it("a knowledge node with only its required fields", async () => {
    insertRow(db, "kb_nodes", { id: "n1", node_type: "fact", title: "T", content: "C" });
    const raw = db
      .prepare(
        "SELECT aliases, sort_order, source, content_format, metadata, confidence, status, verified_by_user, taught_version, version FROM kb_nodes WHERE id = 'n1'",
      )
      .raw(true)
      .get();
    expect(raw).toEqual(["[]", 0, "document_extraction", "markdown", "{}", 0.8, "pending_review", 0, 0, 1]);
    const read = await bridgeDb.selectFrom("kb_nodes").selectAll().where("id", "=", "n1").executeTakeFirstOrThrow();
    expect(read).toMatchObject({
      aliases: [],
      sort_order: 0,
      source: "document_extraction",
      content_format: "markdown",
      metadata: {},
      confidence: 0.8,
      status: "pending_review",
      verified_by_user: false,
      taught_version: 0,
      version: 1,
    });
  });

  it("a knowledge link without origin and ai_suggested", async () => {
    insertRow(db, "kb_nodes", { id: "a", node_type: "fact", title: "A", content: "" });
    insertRow(db, "kb_nodes", { id: "b", node_type: "fact", title: "B", content: "" });
    await bridgeDb.insertInto("kb_links").values({ id: "l1", source_node_id: "a", target_node_id: "b", link_type: "causes" }).execute();
    const link = await bridgeDb.selectFrom("kb_links").select(["origin", "ai_suggested"]).where("id", "=", "l1").executeTakeFirst();
    expect(link).toEqual({ origin: "legacy", ai_suggested: true });
  });

  it("the lookup-miss log stamps the ISO form, chat messages the SQL form", async () => {
    await bridgeDb.insertInto("lookup_misses").values({ id: "m1", org_id: ME, tool: "t", asked: "q", kind: "miss" }).execute();
    addMe(db);
    insertRow(db, "chat_sessions", { id: "s1", user_id: ME, org_id: ME });
    await bridgeDb.insertInto("chat_messages").values({ id: "c1", session_id: "s1", role: "user", content: "hi" }).execute();
    const miss = await bridgeDb.selectFrom("lookup_misses").select("created_at").executeTakeFirstOrThrow();
    const message = await bridgeDb.selectFrom("chat_messages").select("created_at").executeTakeFirstOrThrow();
    expect(miss.created_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(message.created_at).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  });
});

/** A value of each column's kind (the first of its value set for text). */
function sampleValue(table: string, name: string, column: Column): unknown {
  switch (column.kind) {
    case "integer":
      return 7;
    case "real":
      return 2.5;
    case "boolean":
      return true;
    case "blob":
      return sql`x'00ff'`;
    case "json-object":
      return { a: 1, nested: { b: [true] } };
    case "json-list":
      return [1, "two", { three: 3 }];
    case "json":
      return { k: [1, 2] };
    default:
      return column.values?.[0] ?? `${table}.${name}`;
  }
}
const readBack = (column: Column, value: unknown) => (column.kind === "blob" ? "base64:AP8=" : value);

describe("a round trip through the builder", () => {
  beforeEach(() => {
    db.pragma("foreign_keys = OFF");
  });

  it.each(declared.map((t) => [t.name, t] as const))("%s", async (name, t) => {
    const row: Record<string, unknown> = {};
    for (const [columnName, column] of Object.entries(t.columns))
      if (!column.autoIncrement) row[columnName] = sampleValue(name, columnName, column);
    // The declarations type each table's own row; this test walks all of them.
    const anyDb = bridgeDb as unknown as typeof bridgeDb & { insertInto(t: string): any; selectFrom(t: string): any };
    await anyDb.insertInto(name).values(row).execute();
    const key = t.key ?? Object.keys(t.columns).filter((c) => t.columns[c].key && !t.columns[c].autoIncrement);
    const [read] = await key
      .reduce((q: any, c: string) => q.where(c, "=", row[c]), anyDb.selectFrom(name).selectAll())
      .orderBy(sql`rowid`, "desc")
      .limit(1)
      .execute();
    const expected = Object.fromEntries(
      Object.entries(t.columns)
        .filter(([, c]) => !c.autoIncrement)
        .map(([n, c]) => [n, readBack(c, row[n])]),
    );
    expect(Object.keys(read)).toEqual(columnNames(t));
    expect(read).toMatchObject(expected);
  });
});
