import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { addMe, insertNode } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import type { FakeBridge } from "../../native/fakeBridge";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { runStatementBatch } from "./batch";
import { bridgeDb, statementOf } from "./bridgeDb";

let db: Sqlite;
let bridge: FakeBridge;
beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  insertNode(db, { id: "n1", title: "Pump" });
});
afterEach(() => uninstallFakeBridge());

describe("runStatementBatch", () => {
  it("sends nothing for an empty list", async () => {
    await runStatementBatch([]);
    expect(bridge.calls).toEqual([]);
  });

  it("sends the statements in one db_transaction", async () => {
    await runStatementBatch([
      statementOf(bridgeDb.updateTable("kb_nodes").set({ title: "Pump A" }).where("id", "=", "n1")),
      statementOf(bridgeDb.insertInto("kb_nodes").values({ id: "n2", node_type: "fact", title: "B", content: "", verified_by_user: true })),
    ]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["db_transaction"]);
    expect(db.prepare("SELECT id, title, verified_by_user FROM kb_nodes ORDER BY id").raw(true).all()).toEqual([
      ["n1", "Pump A", 0],
      ["n2", "B", 1],
    ]);
  });

  it("answers each statement's RETURNING rows, so a guarded write tells whether it applied", async () => {
    const guarded = (title: string, was: string) => ({
      ...statementOf(bridgeDb.updateTable("kb_nodes").set({ title }).where("id", "=", "n1").where("title", "=", was).returning("id")),
      method: "all" as const,
    });
    expect(await runStatementBatch([guarded("Pump A", "Pump"), guarded("Pump B", "Pump")])).toEqual([[["n1"]], []]);
  });

  it("leaves the first statement undone when the second fails", async () => {
    const failing = runStatementBatch([
      statementOf(bridgeDb.updateTable("kb_nodes").set({ title: "changed" }).where("id", "=", "n1")),
      statementOf(bridgeDb.insertInto("kb_nodes").values({ id: "n1", node_type: "fact", title: "dup", content: "" })),
    ]);
    await expect(failing).rejects.toBe("Database error: UNIQUE constraint failed: kb_nodes.id");
    expect(db.prepare("SELECT title FROM kb_nodes WHERE id = 'n1'").pluck().get()).toBe("Pump");
    expect(db.inTransaction).toBe(false);
  });
});
