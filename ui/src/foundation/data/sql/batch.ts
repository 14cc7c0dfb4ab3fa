// Writes that must land together: one `db_transaction`, all or nothing.
import { dbTransaction, type DbStatement } from "../../native";
import { bindParams } from "./values";

/** Rejects with the bridge's text; then none of the statements took effect. */
export async function runStatementBatch(statements: readonly DbStatement[]): Promise<void> {
  if (statements.length === 0) return;
  await dbTransaction(statements.map((s) => ({ sql: s.sql, params: bindParams(s.params), method: s.method })));
}
