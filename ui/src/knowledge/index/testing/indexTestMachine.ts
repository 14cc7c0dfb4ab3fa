// A machine with index rows written straight into the test's database, for
// the index writers' tests.
import type { Database } from "better-sqlite3";

import { insertRow, ME } from "../../../test/fixtures";

let rowCount = 0;

export function addIndexRow(
  db: Database,
  key: string,
  indexKey: string,
  row: { content_md?: string; title?: string; display_name?: string; pending_additions_md?: string; stale?: number; pinned_sections?: string[]; updated_at?: string; version?: number; id?: string } = {},
  orgId = ME,
): string {
  const id = row.id ?? `ix-${++rowCount}`;
  insertRow(db, "knowledge_indexes", {
    id,
    org_id: orgId,
    equipment_key: key,
    index_key: indexKey,
    parent_key: indexKey === "root" ? null : "root",
    title: indexKey,
    display_name: "",
    content_md: "",
    pinned_sections: [],
    ...row,
  });
  return id;
}

export interface IndexRowSeen {
  index_key: string;
  title: string;
  display_name: string;
  content_md: string;
  version: number;
  stale: number;
  pending_additions_md: string;
  pinned_sections: string;
}

export const indexRows = (db: Database, key: string): IndexRowSeen[] =>
  db
    .prepare("SELECT index_key, title, display_name, content_md, version, stale, pending_additions_md, pinned_sections FROM knowledge_indexes WHERE equipment_key = ? ORDER BY index_key")
    .all(key) as IndexRowSeen[];

export const indexRow = (db: Database, key: string, indexKey: string): IndexRowSeen | undefined =>
  indexRows(db, key).find((r) => r.index_key === indexKey);
