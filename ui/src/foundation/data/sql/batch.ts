// Writes that must land together: one `db_transaction`, all or nothing.
import { dbTransaction, type DbStatement } from "../../native";
import { bindParams } from "./values";

/**
 * Rejects with the bridge's text; then none of the statements took effect.
 * Answers each statement's rows (those of its RETURNING clause, when sent as "all").
 */
export async function runStatementBatch(statements: readonly DbStatement[]): Promise<unknown[][]> {
  if (statements.length === 0) return [];
  const answer = await dbTransaction(statements.map((s) => ({ sql: s.sql, params: bindParams(s.params), method: s.method })));
  return (answer?.results ?? []).map((r) => (r?.rows ?? []) as unknown[]);
}
