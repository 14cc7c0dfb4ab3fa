// The native database behind the fake bridge: one private in-memory copy per
// test, opened from the bytes of the file the global set-up made.
import { readFileSync } from "node:fs";

import Sqlite, { type Database } from "better-sqlite3";
import { inject } from "vitest";

import { installFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { sqlExecute, sqlTransaction, type SqlStatement } from "./sqliteBridge";

let bytes: Buffer | null = null;

/** A fresh in-memory copy of the natively prepared database, foreign keys on. */
export function openNativeCopy(): Database {
  if (!bytes) {
    const source = inject("nativeDb");
    if ("failure" in source) throw new Error(source.failure);
    bytes = readFileSync(source.file);
  }
  const db = new Sqlite(bytes);
  db.pragma("foreign_keys = ON");
  return db;
}

const bridgesOfThisFile: FakeBridge[] = [];

/** Every bridge installed by this test file, for checks over all its calls. */
export const sqlBridgesOfThisFile = (): readonly FakeBridge[] => bridgesOfThisFile;

export interface SqlBridge {
  bridge: FakeBridge;
  db: Database;
}

/** A fake bridge whose `db_execute` and `db_transaction` run on a fresh copy. */
export function installSqlBridge(): SqlBridge {
  const db = openNativeCopy();
  const bridge = installFakeBridge();
  bridge.on("db_execute", ({ args }: { args: SqlStatement }) => sqlExecute(db, args));
  bridge.on("db_transaction", ({ args }: { args: { statements: SqlStatement[] } }) => sqlTransaction(db, args.statements));
  bridgesOfThisFile.push(bridge);
  return { bridge, db };
}

/** Every statement a bridge was sent, batches included. */
export function sentStatements(bridge: FakeBridge): SqlStatement[] {
  return bridge.calls.flatMap((c) => {
    const args = (c.args as { args?: { statements?: SqlStatement[] } & SqlStatement }).args;
    if (c.cmd === "db_execute" && args) return [args];
    if (c.cmd === "db_transaction" && args?.statements) return args.statements;
    return [];
  });
}
