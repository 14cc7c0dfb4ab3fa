// The SQL pieces that change one JSON member of a case inside the database,
// so that an addition made while someone else rewrites another part of the
// member is never lost. Column names are constants of the case modules.
import { sql, type Compilable, type RawBuilder } from "kysely";

import { rawQuery } from "../../../foundation/data";

export type ListColumn = "evidence" | "reasoning_chain" | "suggested_steps" | "gate_log" | "hypothesis_class_history";
export type ObjectColumn = "custom_sections" | "header" | "mechanism_map";

/** The column's list, or an empty list when it holds anything else. */
export const listIn = (column: ListColumn): RawBuilder<string> =>
  sql.raw(`(CASE WHEN json_valid(${column}) AND json_type(${column}) = 'array' THEN ${column} ELSE '[]' END)`);

/** The column's object, or an empty object when it holds anything else. */
export const objectIn = (column: ObjectColumn): RawBuilder<string> =>
  sql.raw(`(CASE WHEN json_valid(${column}) AND json_type(${column}) = 'object' THEN ${column} ELSE '{}' END)`);

/** The list with `value` (bound as JSON text) added at its end. */
export const appended = (list: RawBuilder<string>, value: unknown): RawBuilder<string> =>
  sql`json_insert(${list}, '$[#]', json(${JSON.stringify(value)}))`;

/**
 * The JSON path of an object member. SQLite reads a quoted label up to the
 * next double quote, with no escapes, so a key holding one cannot be named.
 */
export function memberPath(key: string): string {
  if (key.includes('"')) throw new Error(`A key with a double quote cannot be stored: ${key}`);
  return `$."${key}"`;
}

/** Runs a write with RETURNING and answers its rows (a write sent as a read, so the rows come back). */
export async function returningRows(query: Compilable): Promise<unknown[][]> {
  const compiled = query.compile();
  return rawQuery(compiled.sql, compiled.parameters);
}
