// The per-machine ledger of what the engineer taught. Every event raises the
// machine's taught version by one; the event records the version it reached.
import { sql } from "kysely";

import { bridgeDb, newId, nowIso, runStatementBatch, statementOf } from "../../foundation/data";
import { resolveCanonicalKey } from "./canonicalKey";

export type TeachingKind = "answer" | "correction" | "dismissal" | "identity" | "scope" | "fact" | "skeleton";

export interface TeachingPayload {
  question?: string;
  answer?: string;
  before?: string;
  after?: string;
  note?: string;
  field?: string;
  [key: string]: unknown;
}

export interface TeachingEventInput {
  orgId: string;
  equipmentKey: string;
  documentId?: string | null;
  nodeId?: string | null;
  kind: TeachingKind;
  payload: TeachingPayload;
  createdBy?: string | null;
}

export interface TeachingEvent {
  id: string;
  equipment_key: string;
  document_id: string | null;
  node_id: string | null;
  kind: string;
  payload: TeachingPayload;
  context_version: number;
  created_by: string | null;
  created_at: string;
}

async function registryVersion(orgId: string, key: string): Promise<number | null> {
  const row = await bridgeDb
    .selectFrom("equipment_registry")
    .select("taught_version")
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", key)
    .executeTakeFirst();
  return row ? (row.taught_version ?? 0) : null;
}

/** The machine's taught version; 0 without a key, a row, or on a read failure. */
export async function currentTaughtVersion(orgId: string, key: string | null | undefined): Promise<number> {
  if (!key) return 0;
  try {
    return (await registryVersion(orgId, key)) ?? 0;
  } catch {
    return 0;
  }
}

/** Appends the event under the canonical key and raises the registry's version, together. */
export async function recordTeachingEvent(e: TeachingEventInput): Promise<{ eventId: string; version: number }> {
  const key = await resolveCanonicalKey(e.orgId, e.equipmentKey);
  const version = ((await registryVersion(e.orgId, key)) ?? 0) + 1;
  const eventId = newId();
  const now = nowIso();
  await runStatementBatch([
    statementOf(
      bridgeDb.insertInto("teaching_events").values({
        id: eventId,
        org_id: e.orgId,
        equipment_key: key,
        document_id: e.documentId ?? null,
        node_id: e.nodeId ?? null,
        kind: e.kind,
        payload: e.payload,
        context_version: version,
        created_by: e.createdBy ?? null,
        created_at: now,
      }),
    ),
    statementOf(
      bridgeDb
        .updateTable("equipment_registry")
        .set({ taught_version: version, updated_at: now })
        .where("org_id", "=", e.orgId)
        .where("equipment_key", "=", key),
    ),
  ]);
  return { eventId, version };
}

/** The machine's events, latest version first. */
export async function listTeachingEvents(
  orgId: string,
  key: string,
  limit = 50,
  options: { excludeDismissals?: boolean } = {},
): Promise<TeachingEvent[]> {
  let query = bridgeDb
    .selectFrom("teaching_events")
    .select(["id", "equipment_key", "document_id", "node_id", "kind", "payload", "context_version", "created_by", "created_at"])
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", key);
  if (options.excludeDismissals) query = query.where("kind", "<>", "dismissal");
  const rows = await query
    .orderBy("context_version", "desc")
    .orderBy(sql`julianday(created_at)`, "desc")
    .orderBy("created_at", "desc")
    .orderBy("id", "desc")
    .limit(limit)
    .execute();
  return rows.map((r) => ({
    id: r.id,
    equipment_key: r.equipment_key ?? key,
    document_id: r.document_id ?? null,
    node_id: r.node_id ?? null,
    kind: r.kind ?? "",
    payload: (r.payload ?? {}) as TeachingPayload,
    context_version: r.context_version ?? 0,
    created_by: r.created_by ?? null,
    created_at: r.created_at ?? "",
  }));
}

/** The event appended as part of a larger act, which stands even when its event cannot be written. */
export async function appendTeachingEvent(e: TeachingEventInput): Promise<void> {
  try {
    await recordTeachingEvent(e);
  } catch (failure) {
    console.warn("[teaching] ledger append failed", failure);
  }
}
