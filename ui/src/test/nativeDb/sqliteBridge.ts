// The SQL bridge's two commands over a better-sqlite3 database, answering as
// the native side does: rows as lists in select order, BLOBs as "base64:"
// text, non-finite reals as null, the native failure texts, and
// `db_transaction` all or nothing.
import type { Database, Statement } from "better-sqlite3";

type Method = "run" | "all" | "get" | "values";
export interface SqlStatement {
  sql: string;
  params: unknown[];
  method: Method;
}

const dbError = (message: string) => `Database error: ${message}`;
const RUN_RETURNED_ROWS = "Execute returned results - did you mean to call query?";

/** What `sqlite3_bind_parameter_count` answers for the first statement of `sql`. */
export function parameterCount(sql: string): number {
  let count = 0;
  const named = new Set<string>();
  for (let i = 0; i < sql.length; i++) {
    const c = sql[i];
    if (c === "'" || c === '"' || c === "`") {
      const close = sql.indexOf(c, i + 1);
      i = close < 0 ? sql.length : close;
    } else if (c === "[") {
      const close = sql.indexOf("]", i + 1);
      i = close < 0 ? sql.length : close;
    } else if (c === "-" && sql[i + 1] === "-") {
      const close = sql.indexOf("\n", i);
      i = close < 0 ? sql.length : close;
    } else if (c === "/" && sql[i + 1] === "*") {
      const close = sql.indexOf("*/", i + 2);
      i = close < 0 ? sql.length : close + 1;
    } else if (c === "?") {
      const digits = /^\d+/.exec(sql.slice(i + 1))?.[0];
      if (digits) {
        count = Math.max(count, Number(digits));
        i += digits.length;
      } else count++;
    } else if ((c === ":" || c === "@" || c === "$") && /[A-Za-z0-9_]/.test(sql[i + 1] ?? "")) {
      const name = /^[A-Za-z0-9_]+/.exec(sql.slice(i + 1))![0];
      if (!named.has(name)) {
        named.add(name);
        count++;
      }
      i += name.length;
    } else if (c === ";") break;
  }
  return count;
}

/** As the native side binds JSON values: whole numbers as integers, true and false as 1 and 0. */
function bindValue(v: unknown): unknown {
  if (v === null || v === undefined) return null;
  if (typeof v === "boolean") return v ? 1n : 0n;
  if (typeof v === "number") return Number.isSafeInteger(v) ? BigInt(v) : v;
  if (typeof v === "string") return v;
  return JSON.stringify(v);
}

function cell(v: unknown): unknown {
  if (Buffer.isBuffer(v)) return `base64:${v.toString("base64")}`;
  if (typeof v === "number" && !Number.isFinite(v)) return null;
  if (typeof v === "bigint") return Number(v);
  return v;
}

function prepared(db: Database, sql: string, params: unknown[]): { statement: Statement; values: unknown[] } {
  const needed = parameterCount(sql);
  let statement: Statement;
  try {
    statement = db.prepare(sql);
  } catch (e) {
    throw dbError((e as Error).message);
  }
  if (params.length !== needed)
    throw dbError(`Wrong number of parameters passed to query. Got ${Math.min(params.length, needed + 1)}, needed ${needed}`);
  return { statement, values: params.map(bindValue) };
}

/** One statement's rows, before the method shapes them. */
function runOne(db: Database, { sql, params, method }: SqlStatement): unknown[][] {
  const { statement, values } = prepared(db, sql, params);
  try {
    if (!statement.reader) {
      statement.run(...values);
      return [];
    }
    if (method === "run") {
      const rows = statement.raw(true).iterate(...values);
      const first = rows.next();
      rows.return?.();
      if (!first.done) throw new Error(RUN_RETURNED_ROWS);
      return [];
    }
    return (statement.raw(true).all(...values) as unknown[][]).map((row) => row.map(cell));
  } catch (e) {
    throw dbError((e as Error).message);
  }
}

function shaped(method: Method, rows: unknown[][]): unknown[][] {
  switch (method) {
    case "run":
      return [];
    case "get":
      return rows.slice(0, 1);
    case "values":
      return rows.map((r) => (r.length > 0 ? [r[0]] : []));
    default:
      return rows;
  }
}

export function sqlExecute(db: Database, statement: SqlStatement): { rows: unknown[][] } {
  return { rows: shaped(statement.method, runOne(db, statement)) };
}

export function sqlTransaction(db: Database, statements: SqlStatement[]): { results: { rows: unknown[][] }[] } {
  db.exec("BEGIN DEFERRED");
  try {
    const results = statements.map((s) => ({ rows: shaped(s.method, runOne(db, s)) }));
    db.exec("COMMIT");
    return { results };
  } catch (e) {
    if (db.inTransaction) db.exec("ROLLBACK");
    throw e;
  }
}
