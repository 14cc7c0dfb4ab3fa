// The query builder's own dialect: SQLite's compiler, and a driver whose one
// connection is the `db_execute` command. Every statement is its own bridge
// call; the native side serialises them on its one connection.
import {
  SqliteAdapter,
  SqliteIntrospector,
  SqliteQueryCompiler,
  type CompiledQuery,
  type DatabaseConnection,
  type DatabaseIntrospector,
  type Dialect,
  type DialectAdapter,
  type Driver,
  type Kysely,
  type QueryCompiler,
  type QueryResult,
  type RootOperationNode,
  type SelectQueryNode,
} from "kysely";

import { dbExecute, type DbMethod, type DbStatement } from "../../native";
import { outputColumns } from "./selection";
import { bindParams, readValue } from "./values";

/**
 * Opening a transaction here would send "begin", "commit" and "rollback" as
 * separate calls on the shared native connection, interleaved with everyone
 * else's statements.
 */
export const NO_CLIENT_TRANSACTIONS =
  "The SQL bridge has no client transactions: send writes that must land together with runStatementBatch";

/** A built select wants its rows ("all"); everything else is a write ("run"). */
export const methodOf = (query: RootOperationNode): DbMethod => (query.kind === "SelectQueryNode" ? "all" : "run");

/** The statement a compiled query travels as. */
export function statementFromCompiled(compiled: CompiledQuery): DbStatement {
  return { sql: compiled.sql, params: bindParams(compiled.parameters), method: methodOf(compiled.query) };
}

/** Rows as lists, mapped by position onto the select list's fields. */
export function rowsToObjects(query: SelectQueryNode, rows: readonly unknown[]): Record<string, unknown>[] {
  const columns = outputColumns(query);
  return rows.map((row) => {
    if (!Array.isArray(row) || row.length !== columns.length)
      throw new Error(`The bridge answered a row that does not match the ${columns.length} selected fields`);
    const out: Record<string, unknown> = {};
    columns.forEach((c, i) => {
      out[c.name] = readValue(c.kind, row[i]);
    });
    return out;
  });
}

class BridgeConnection implements DatabaseConnection {
  async executeQuery<R>(compiled: CompiledQuery): Promise<QueryResult<R>> {
    const statement = statementFromCompiled(compiled);
    const answer = await dbExecute(statement.sql, statement.params, statement.method);
    if (statement.method !== "all") return { rows: [] };
    return { rows: rowsToObjects(compiled.query as SelectQueryNode, answer?.rows ?? []) as R[] };
  }

  async *streamQuery<R>(): AsyncIterableIterator<QueryResult<R>> {
    throw new Error("The SQL bridge does not stream rows");
  }
}

class BridgeDriver implements Driver {
  readonly #connection = new BridgeConnection();

  async init(): Promise<void> {}
  async acquireConnection(): Promise<DatabaseConnection> {
    return this.#connection;
  }
  async beginTransaction(): Promise<void> {
    throw new Error(NO_CLIENT_TRANSACTIONS);
  }
  async commitTransaction(): Promise<void> {
    throw new Error(NO_CLIENT_TRANSACTIONS);
  }
  async rollbackTransaction(): Promise<void> {
    throw new Error(NO_CLIENT_TRANSACTIONS);
  }
  async releaseConnection(): Promise<void> {}
  async destroy(): Promise<void> {}
}

export class BridgeDialect implements Dialect {
  createAdapter(): DialectAdapter {
    return new SqliteAdapter();
  }
  createDriver(): Driver {
    return new BridgeDriver();
  }
  createQueryCompiler(): QueryCompiler {
    return new SqliteQueryCompiler();
  }
  createIntrospector(db: Kysely<any>): DatabaseIntrospector {
    return new SqliteIntrospector(db);
  }
}
