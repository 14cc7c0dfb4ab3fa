// The SQL pieces that change one JSON member of a case inside the database,
// so that an addition made while someone else rewrites another part of the
// member is never lost. Column names are constants of the case modules.
import { sql, type Compilable, type RawBuilder } from "kysely";

import { bridgeDb, changeStamp, rawQuery } from "../../../foundation/data";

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

export type RewrittenColumn = "evidence" | "suggested_steps" | "custom_sections";
const REWRITE_TRIES = 8;

/**
 * Rewrites one member through `change`, written only if the stored text is
 * still the one read; otherwise read again and changed again, and after eight
 * tries refused with `changedText`. `change` throws to refuse; a case that
 * is gone is refused with `goneText`.
 */
export async function rewriteMember(
  id: string,
  column: RewrittenColumn,
  change: (stored: unknown) => unknown,
  texts: { gone: string; changed: string },
): Promise<unknown> {
  for (let attempt = 0; attempt < REWRITE_TRIES; attempt++) {
    const row = (await bridgeDb.selectFrom("investigations").select([column]).where("id", "=", id).executeTakeFirst()) as
      | Record<RewrittenColumn, unknown>
      | undefined;
    if (!row) throw new Error(texts.gone);
    const stored = row[column];
    const next = change(stored);
    const written = await returningRows(
      bridgeDb
        .updateTable("investigations")
        .set({ [column]: JSON.stringify(next), ...changeStamp() })
        .where("id", "=", id)
        .where(sql<boolean>`${sql.ref(column)} IS ${stored}`)
        .returning("id"),
    );
    if (written.length > 0) return next;
  }
  throw new Error(texts.changed);
}
