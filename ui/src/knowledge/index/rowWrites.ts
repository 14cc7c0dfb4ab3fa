// Writes of index rows. A write that must not interleave with another writer
// names the version it read in its WHERE clause and answers, through
// RETURNING, whether it applied; every write raises the version by one.
import { sql, type Compilable } from "kysely";

import { bridgeDb, newId, nowIso, rawQuery, statementOf } from "../../foundation/data";
import { versionsSnapshotRecord, type DbStatement } from "../../foundation/native";
import { PENDING_ADDITIONS_CAP_CHARS, ROOT_KEY } from "./budgets";
import type { IndexRow } from "./indexRows";

export type RowChange = Partial<Pick<IndexRow, "index_key" | "equipment_key" | "title" | "display_name" | "content_md" | "pinned_sections" | "stale" | "pending_additions_md" | "parent_key">>;

/** A statement for a batch whose RETURNING rows tell whether it applied. */
export const returning = (query: Compilable): DbStatement => ({ ...statementOf(query), method: "all" });

async function applies(query: Compilable): Promise<boolean> {
  const compiled = query.compile();
  return (await rawQuery(compiled.sql, compiled.parameters)).length > 0;
}

/** The row changed only if it still has the version `row` was read at. */
export function guardedUpdateQuery(row: Pick<IndexRow, "id" | "version">, change: RowChange, now = nowIso()) {
  return bridgeDb
    .updateTable("knowledge_indexes")
    .set({ ...change, version: row.version + 1, updated_at: now })
    .where("id", "=", row.id)
    .where("version", "=", row.version)
    .returning("id");
}

export const updateIndexRow = (row: Pick<IndexRow, "id" | "version">, change: RowChange): Promise<boolean> =>
  applies(guardedUpdateQuery(row, change));

/** The text appended to the row's queue in the statement itself, so that no concurrent addition is lost. */
export function queuePendingQuery(id: string, text: string, now = nowIso()) {
  return bridgeDb
    .updateTable("knowledge_indexes")
    .set({
      stale: 1,
      pending_additions_md: sql<string>`substr(CASE WHEN trim(coalesce(pending_additions_md, '')) = '' THEN ${text} ELSE pending_additions_md || char(10, 10) || ${text} END, ${-PENDING_ADDITIONS_CAP_CHARS})`,
      version: sql<number>`version + 1`,
      updated_at: now,
    })
    .where("id", "=", id)
    .returning("id");
}

/** Marks the row stale with the text queued; a failure is only logged, the caller has nothing better to do with it. */
export async function markIndexStale(row: Pick<IndexRow, "id">, text: string): Promise<boolean> {
  if (text.trim() === "") return false;
  try {
    return await applies(queuePendingQuery(row.id, text));
  } catch (e) {
    console.warn("[systemIndex] could not queue additions", e);
    return false;
  }
}

export interface NewIndexRow {
  orgId: string;
  equipmentKey: string;
  indexKey: string;
  title: string;
  displayName: string;
  contentMd: string;
  stale?: number;
  pendingMd?: string;
}

export function insertIndexRowQuery(r: NewIndexRow) {
  const now = nowIso();
  return bridgeDb
    .insertInto("knowledge_indexes")
    .values({
      id: newId(),
      org_id: r.orgId,
      equipment_key: r.equipmentKey,
      index_key: r.indexKey,
      parent_key: r.indexKey === ROOT_KEY ? null : ROOT_KEY,
      title: r.title,
      display_name: r.displayName,
      content_md: r.contentMd,
      version: 1,
      pinned_sections: [],
      stale: r.stale ?? 0,
      pending_additions_md: r.pendingMd ?? "",
      created_at: now,
      updated_at: now,
    })
    .onConflict((oc) => oc.columns(["org_id", "equipment_key", "index_key"]).doNothing())
    .returning("id");
}

/** Inserts the row unless one with its key exists; answers whether this call made it. */
export const insertIndexRow = (r: NewIndexRow): Promise<boolean> => applies(insertIndexRowQuery(r));


/** Keeps the row's present state in the version history; a failure is logged and the change goes on. */
export async function snapshotIndexRow(orgId: string, id: string, reason = "agent"): Promise<void> {
  try {
    await versionsSnapshotRecord(orgId, "knowledge_indexes", id, reason);
  } catch (e) {
    console.warn("[systemIndex] the version before a change could not be kept", e);
  }
}

export interface WrittenMark {
  id: string;
  updatedAt: string;
  version?: number;
  indexKey?: string;
}

/**
 * Deletes the row only when the row that takes over its text now carries the
 * marks of this batch's write: if that write did not apply, the row stays.
 */
export function deleteOnceWrittenQuery(id: string, version: number | null, into: WrittenMark) {
  let query = bridgeDb.deleteFrom("knowledge_indexes").where("id", "=", id);
  if (version !== null) query = query.where("version", "=", version);
  return query
    .where(({ exists, selectFrom }) => {
      let taker = selectFrom("knowledge_indexes as k").select(sql`1`.as("one")).where("k.id", "=", into.id).where("k.updated_at", "=", into.updatedAt);
      if (into.version !== undefined) taker = taker.where("k.version", "=", into.version);
      if (into.indexKey !== undefined) taker = taker.where("k.index_key", "=", into.indexKey);
      return exists(taker);
    })
    .returning("id");
}
