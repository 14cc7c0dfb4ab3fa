// Hand-written reads: the full-text tables, workspace chunks, and joins the
// builder does not express. Rows come as lists, read by index.
import { dbExecute } from "../../native";
import { bindParams } from "./values";

export type RawRow = unknown[];

export async function rawQuery(sql: string, params: readonly unknown[] = []): Promise<RawRow[]> {
  const answer = await dbExecute(sql, bindParams(params), "all");
  return (answer?.rows ?? []) as RawRow[];
}
