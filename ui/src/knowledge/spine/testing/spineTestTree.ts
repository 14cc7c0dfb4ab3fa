// A small machine for the tree's database tests: a registry row, a manual,
// and slots written straight into the test's database.
import type { Database } from "better-sqlite3";

import { insertDocument, insertRow, ME } from "../../../test/fixtures";

export function addMachine(db: Database, key: string, name = key, orgId = ME): void {
  insertRow(db, "equipment_registry", { id: `reg-${key}`, org_id: orgId, equipment_key: key, display_name: name });
  insertDocument(db, { id: `manual-${key}`, org_id: orgId, equipment_key: key });
}

export function addSlot(
  db: Database,
  key: string,
  row: { id: string; title?: string; parent_id?: string | null; kind?: string; origin?: string; coverage?: string },
  orgId = ME,
): void {
  insertRow(db, "spine_slots", {
    org_id: orgId,
    equipment_key: key,
    parent_id: null,
    title: row.id,
    kind: row.parent_id ? "subsystem" : "domain",
    origin: "prior",
    coverage: "empty",
    ...row,
  });
}

export const slotRow = (db: Database, id: string) =>
  db.prepare("SELECT parent_id, title, origin, coverage, summary FROM spine_slots WHERE id = ?").get(id) as Record<string, unknown> | undefined;

export const nodeSlot = (db: Database, id: string) => db.prepare("SELECT spine_slot_id FROM kb_nodes WHERE id = ?").pluck().get(id);

export const opsLog = (db: Database) =>
  db
    .prepare("SELECT equipment_key, op, source, applied, reject_reason FROM spine_ops_log ORDER BY rowid")
    .all()
    .map((r: any) => ({ ...r, op: JSON.parse(r.op) }));
