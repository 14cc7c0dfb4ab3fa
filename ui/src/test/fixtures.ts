// Small helpers the SQL tests share: a signed-in user, and rows written
// straight into the test's database copy (not through the code under test).
import type { Database } from "better-sqlite3";

import { useSpaceStore } from "../foundation/stores/spaceStore";

export const ME = "11111111-1111-4111-8111-111111111111";
export const TEAM = "22222222-2222-4222-8222-222222222222";

/** The local user, in the personal space, as start-up leaves it. */
export function signIn(id = ME): void {
  useSpaceStore.getState().setCurrentUser({ id, orgId: id, teamId: id, name: "me", email: "", role: "engineer" }, "local");
}

export function signOut(): void {
  useSpaceStore.getState().setCurrentUser(null);
}

type Row = Record<string, unknown>;

/** Inserts one row; booleans as 1 and 0, objects as JSON text. */
export function insertRow(db: Database, table: string, row: Row): void {
  const columns = Object.keys(row);
  const values = columns.map((c) => {
    const v = row[c];
    if (typeof v === "boolean") return v ? 1 : 0;
    if (v !== null && typeof v === "object") return JSON.stringify(v);
    return v;
  });
  db.prepare(`INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`).run(...values);
}

/** The `organizations` row of a space, which rows of that space refer to. */
export function addSpace(db: Database, id: string, kind: "personal" | "team" = "team"): void {
  insertRow(db, "organizations", { id, name: id, slug: id, kind });
}

/** The personal space and its user, as the first start writes them. */
export function addMe(db: Database, id = ME): void {
  addSpace(db, id, "personal");
  insertRow(db, "users", { id, org_id: id, name: "me", email: "", role: "engineer" });
}

export function insertNode(db: Database, row: Row & { id: string }): void {
  insertRow(db, "kb_nodes", { org_id: ME, node_type: "fact", title: row.id, content: "", ...row });
}

export function insertLink(db: Database, row: Row & { id: string; source_node_id: string; target_node_id: string }): void {
  insertRow(db, "kb_links", { link_type: "related", ...row });
}

export function insertDocument(db: Database, row: Row & { id: string }): void {
  insertRow(db, "kb_documents", {
    org_id: ME,
    filename: `${row.id}.pdf`,
    original_name: `${row.id}.pdf`,
    mime_type: "application/pdf",
    file_path: `/docs/${row.id}.pdf`,
    file_size: 1,
    uploaded_by: ME,
    ...row,
  });
}

export const count = (db: Database, sql: string, ...params: unknown[]): number =>
  Number(db.prepare(sql).pluck().get(...params));
