// The stored rows of the machines' indexes, as read and written by the index
// steps: one root per machine and its areas.
import { bridgeDb } from "../../foundation/data";
import { isAreaKey, ROOT_KEY, slugOfKey } from "./budgets";

export interface IndexRow {
  id: string;
  org_id: string;
  equipment_key: string;
  index_key: string;
  parent_key: string | null;
  title: string;
  display_name: string;
  content_md: string;
  version: number;
  pinned_sections: string[];
  stale: number;
  pending_additions_md: string;
  updated_at: string;
  created_at: string;
}

const COLUMNS = [
  "id", "org_id", "equipment_key", "index_key", "parent_key", "title", "display_name", "content_md",
  "version", "pinned_sections", "stale", "pending_additions_md", "updated_at", "created_at",
] as const;

type Selected = { [K in (typeof COLUMNS)[number]]: unknown };

export function indexRowOf(r: Selected): IndexRow {
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  return {
    id: text(r.id),
    org_id: text(r.org_id),
    equipment_key: text(r.equipment_key),
    index_key: text(r.index_key) || ROOT_KEY,
    parent_key: typeof r.parent_key === "string" ? r.parent_key : null,
    title: text(r.title),
    display_name: text(r.display_name),
    content_md: text(r.content_md),
    version: typeof r.version === "number" ? r.version : 1,
    pinned_sections: Array.isArray(r.pinned_sections) ? r.pinned_sections.filter((p): p is string => typeof p === "string") : [],
    stale: r.stale === 1 || r.stale === true ? 1 : 0,
    pending_additions_md: text(r.pending_additions_md),
    updated_at: text(r.updated_at),
    created_at: text(r.created_at),
  };
}

export const isRoot = (row: Pick<IndexRow, "index_key">): boolean => row.index_key === ROOT_KEY;
export const isArea = (row: Pick<IndexRow, "index_key">): boolean => isAreaKey(row.index_key);
export const areaSlugOfRow = (row: Pick<IndexRow, "index_key">): string => slugOfKey(row.index_key);

/** Rows of a space, of one machine when a key is given; of every space without an organisation. */
export async function loadIndexRows(orgId?: string | null, equipmentKey?: string | null): Promise<IndexRow[]> {
  let query = bridgeDb.selectFrom("knowledge_indexes").select([...COLUMNS]);
  if (orgId) query = query.where("org_id", "=", orgId);
  if (equipmentKey) query = query.where("equipment_key", "=", equipmentKey);
  const rows = await query.orderBy("equipment_key").orderBy("index_key").orderBy("id").execute();
  return rows.map((r) => indexRowOf(r as Selected));
}

export async function loadIndexRow(id: string): Promise<IndexRow | null> {
  const row = await bridgeDb.selectFrom("knowledge_indexes").select([...COLUMNS]).where("id", "=", id).executeTakeFirst();
  return row ? indexRowOf(row as Selected) : null;
}

export async function loadIndexRowByKey(orgId: string, equipmentKey: string, indexKey: string): Promise<IndexRow | null> {
  const row = await bridgeDb
    .selectFrom("knowledge_indexes")
    .select([...COLUMNS])
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", equipmentKey)
    .where("index_key", "=", indexKey)
    .executeTakeFirst();
  return row ? indexRowOf(row as Selected) : null;
}

export const loadRoot = (orgId: string, equipmentKey: string) => loadIndexRowByKey(orgId, equipmentKey, ROOT_KEY);

export async function loadAreas(orgId: string, equipmentKey: string): Promise<IndexRow[]> {
  return (await loadIndexRows(orgId, equipmentKey)).filter(isArea);
}
