// The job row of a consolidation run: found again when a run was left
// unfinished, its phase stored as each phase starts, and its end.
import { bridgeDb, newId, nowIso } from "../../foundation/data";

export type ConsolidationPhase = "resolve" | "merge" | "link" | "spine" | "done";
export const PHASES: readonly ConsolidationPhase[] = ["resolve", "merge", "link", "spine", "done"];

export interface ConsolidationStats {
  merges: number;
  conflicts: number;
  links: number;
  spineOpsApplied: number;
  costUsd: number;
  modelCalls: number;
  resumed: boolean;
}

export const emptyStats = (): ConsolidationStats => ({ merges: 0, conflicts: 0, links: 0, spineOpsApplied: 0, costUsd: 0, modelCalls: 0, resumed: false });

export interface JobRow {
  id: string;
  equipmentKey: string;
  documentId: string | null;
  phase: ConsolidationPhase;
  /** What the job counted so far; a continued job goes on counting, its budget included. */
  stats: ConsolidationStats;
}

function storedStats(stats: Record<string, unknown> | null, costUsd: number | null): ConsolidationStats {
  const out = emptyStats();
  for (const key of ["merges", "conflicts", "links", "spineOpsApplied", "costUsd", "modelCalls"] as const) {
    const v = stats?.[key];
    if (typeof v === "number" && Number.isFinite(v)) out[key] = v;
  }
  out.costUsd = Math.max(out.costUsd, costUsd ?? 0);
  return out;
}

const rowOf = (r: {
  id: string;
  equipment_key: string | null;
  document_id: string | null;
  phase: string | null;
  stats: Record<string, unknown> | null;
  cost_usd: number | null;
}): JobRow => ({
  id: r.id,
  equipmentKey: r.equipment_key ?? "",
  documentId: r.document_id ?? null,
  phase: (PHASES as readonly string[]).includes(r.phase ?? "") ? (r.phase as ConsolidationPhase) : "resolve",
  stats: storedStats(r.stats, r.cost_usd),
});

const running = () => bridgeDb.selectFrom("consolidation_jobs").select(["id", "equipment_key", "document_id", "phase", "stats", "cost_usd"]).where("status", "=", "running");

/** The machine's running job (the one asked for, when given). */
export async function runningJob(orgId: string, equipmentKey: string, jobId?: string | null): Promise<JobRow | null> {
  let q = running().where("org_id", "=", orgId).where("equipment_key", "=", equipmentKey);
  if (jobId) q = q.where("id", "=", jobId);
  const row = await q.orderBy("started_at", "desc").orderBy("id").limit(1).executeTakeFirst();
  return row ? rowOf(row) : null;
}

/** Every running job of the organisation, oldest first. */
export async function runningJobs(orgId: string): Promise<JobRow[]> {
  const rows = await running().where("org_id", "=", orgId).orderBy("started_at").orderBy("id").execute();
  return rows.map(rowOf);
}

export async function insertJob(orgId: string, equipmentKey: string, documentId: string | null): Promise<JobRow> {
  const id = newId();
  await bridgeDb
    .insertInto("consolidation_jobs")
    .values({ id, org_id: orgId, equipment_key: equipmentKey, document_id: documentId, phase: "resolve", cursor: 0, status: "running", stats: {}, cost_usd: 0, started_at: nowIso() })
    .execute();
  return { id, equipmentKey, documentId, phase: "resolve", stats: emptyStats() };
}

/** The phase begun, with the counts so far, so that a run cut short goes on from here. */
export async function storePhase(jobId: string, phase: ConsolidationPhase, stats: ConsolidationStats): Promise<void> {
  await bridgeDb.updateTable("consolidation_jobs").set({ phase, stats: { ...stats }, cost_usd: stats.costUsd }).where("id", "=", jobId).execute();
}

export async function finishJob(jobId: string, stats: ConsolidationStats): Promise<void> {
  await bridgeDb
    .updateTable("consolidation_jobs")
    .set({ phase: "done", status: "completed", stats: { ...stats }, cost_usd: stats.costUsd, completed_at: nowIso() })
    .where("id", "=", jobId)
    .execute();
}

export async function failJob(jobId: string, message: string, stats: ConsolidationStats): Promise<void> {
  await bridgeDb
    .updateTable("consolidation_jobs")
    .set({ status: "failed", error: message, stats: { ...stats }, cost_usd: stats.costUsd, completed_at: nowIso() })
    .where("id", "=", jobId)
    .execute();
}
