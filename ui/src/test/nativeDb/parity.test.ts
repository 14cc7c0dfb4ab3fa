// The fake SQL bridge against the real one: the same statements, answered by
// the fake over its in-memory copy and by a zeltctl process on a fresh data
// directory, give the same JSON. (better-sqlite3 carries its own SQLite; the
// native build uses the system's.)
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { afterAll, expect, it } from "vitest";

import { openNativeCopy } from "./index";
import { sqlExecute, sqlTransaction, type SqlStatement } from "./sqliteBridge";
import { commandLine, runZeltctl, type ZeltctlAnswer } from "./zeltctl";

type Step = ["db_execute", SqlStatement] | ["db_transaction", SqlStatement[]];
const all = (sql: string, params: unknown[] = []): Step => ["db_execute", { sql, params, method: "all" }];
const run = (sql: string, params: unknown[] = []): Step => ["db_execute", { sql, params, method: "run" }];
const as = (method: SqlStatement["method"], sql: string, params: unknown[] = []): Step => ["db_execute", { sql, params, method }];

const FTS = "SELECT n.id, kb_nodes_fts.rank FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid WHERE kb_nodes_fts MATCH ? ORDER BY kb_nodes_fts.rank, n.id";

const steps: Step[] = [
  all("SELECT x'00ff10', zeroblob(0), typeof(x'01')"),
  all("SELECT ?, ?, typeof(?), typeof(?), typeof(?)", [true, false, true, 2, 1.5]),
  all("SELECT 1e999, -1e999, 0.5, 9007199254740991"),
  all("SELECT ?, ?", [["a", 1], { b: 1, a: [2.5, null] }]),
  all("SELECT ?", []),
  all("SELECT 1", [1]),
  all("SELECT ?", [1, 2, 3]),
  run("SELECT 1"),
  run("SELECT 1 WHERE 0"),
  run("CREATE TABLE parity (id INTEGER PRIMARY KEY, label TEXT, flag INTEGER)"),
  as("get", "SELECT id, label FROM (SELECT 1 AS id, 'one' AS label UNION ALL SELECT 2, 'two') ORDER BY id"),
  as("values", "SELECT id, label FROM (SELECT 1 AS id, 'one' AS label UNION ALL SELECT 2, 'two') ORDER BY id"),
  ["db_transaction", [
    { sql: "INSERT INTO parity (id, label, flag) VALUES (?, ?, ?)", params: [1, "kept?", true], method: "run" },
    { sql: "INSERT INTO parity (id, label, flag) VALUES (?, ?, ?)", params: [1, "again", false], method: "run" },
  ]],
  all("SELECT count(*) FROM parity"),
  ["db_transaction", [
    { sql: "INSERT INTO parity (id, label, flag) VALUES (?, ?, ?)", params: [2, "two", false], method: "run" },
    { sql: "SELECT id, label, flag FROM parity", params: [], method: "all" },
    { sql: "SELECT 1", params: [], method: "run" },
  ]],
  all("SELECT count(*) FROM parity"),
  run("INSERT INTO kb_nodes (id, node_type, title, content) VALUES (?, 'fact', ?, ?)", ["p1", "Coolant pump", "The pump moves coolant through the head."]),
  run("INSERT INTO kb_nodes (id, node_type, title, content) VALUES (?, 'fact', ?, ?)", ["p2", "Relief valve", "Opens when the pump pressure passes 6 bar."]),
  run("INSERT INTO kb_nodes (id, node_type, title, content) VALUES (?, 'fact', ?, ?)", ["p3", "Seal kit", "Spare seals."]),
  all(FTS, ['"pump"*']),
  all(FTS, ['"valve"* OR "seal"*']),
];

const dir = mkdtempSync(join(tmpdir(), "zelt-ui-parity-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

function viaFake(): ZeltctlAnswer[] {
  const db = openNativeCopy();
  return steps.map(([cmd, payload]) => {
    try {
      const value = cmd === "db_execute" ? sqlExecute(db, payload) : sqlTransaction(db, payload);
      return { ok: true, value: JSON.parse(JSON.stringify(value)) };
    } catch (error) {
      return { ok: false, error };
    }
  });
}

it("the fake answers every statement as the native bridge does", () => {
  const wire = (payload: unknown) => JSON.parse(JSON.stringify(payload));
  const native = runZeltctl(
    join(dir, "data"),
    steps.map(([cmd, payload]) => commandLine(cmd, { args: cmd === "db_execute" ? wire(payload) : { statements: wire(payload) } })),
  );
  const fake = viaFake();
  steps.forEach((step, i) => expect(fake[i], JSON.stringify(step)).toEqual(native[i]));
  // The texts the front end relies on, as both give them.
  expect(native[4]).toEqual({ ok: false, error: "Database error: Wrong number of parameters passed to query. Got 0, needed 1" });
  expect(native[7]).toEqual({ ok: false, error: "Database error: Execute returned results - did you mean to call query?" });
  expect(native[12]).toEqual({ ok: false, error: "Database error: UNIQUE constraint failed: parity.id" });
  expect(native[13]).toEqual({ ok: true, value: { rows: [[0]] } });
});
