// A reading job's row: inserted when the job starts, each step written into
// its step list as it happens, and its end (completed, waiting or failed).
import { bridgeDb, newId, nowIso } from "../../../foundation/data";

export interface JobStep {
  step: string;
  at: string;
  progress: number;
}

/** The last entry is replaced when it has the same text, or the same text before the first ":". */
export function recordStep(steps: readonly JobStep[], text: string, percent: number, at: string): JobStep[] {
  const last = steps[steps.length - 1];
  const head = (t: string) => t.split(":")[0];
  if (last && (last.step === text || head(last.step) === head(text))) return [...steps.slice(0, -1), { step: text, at: last.at, progress: percent }];
  return [...steps, { step: text, at, progress: percent }];
}

export interface JobCost {
  total_usd: number;
  duration_ms: number;
  links_connected: number;
  failed_sections?: { title: string; reason: string }[];
}

export class JobRecord {
  private steps: JobStep[] = [];
  // Row writes are chained so a later step never lands before an earlier one.
  private writes: Promise<void> = Promise.resolve();

  private constructor(
    readonly id: string,
    private readonly onProgress: ((step: string, percent: number) => void) | undefined,
  ) {}

  static async start(orgId: string, documentId: string, userId: string | null, onProgress?: (step: string, percent: number) => void): Promise<JobRecord> {
    const id = newId();
    await bridgeDb
      .insertInto("kb_extraction_jobs")
      .values({ id, org_id: orgId, document_id: documentId, triggered_by: userId, status: "processing", progress: 0, steps: [], started_at: nowIso() })
      .execute();
    return new JobRecord(id, onProgress);
  }

  step(text: string, percent: number): Promise<void> {
    this.onProgress?.(text, percent);
    this.steps = recordStep(this.steps, text, percent, nowIso());
    const steps = this.steps;
    return this.write({ progress: percent / 100, current_section: text, steps });
  }

  wait(): Promise<void> {
    return this.write({ status: "waiting" });
  }

  complete(nodes: number, cost: JobCost): Promise<void> {
    return this.write({ status: "completed", progress: 1, nodes_extracted: nodes, actual_cost: JSON.stringify(cost), completed_at: nowIso() });
  }

  fail(message: string): Promise<void> {
    return this.write({ status: "failed", error_message: message, completed_at: nowIso() });
  }

  private write(values: Record<string, unknown>): Promise<void> {
    const run = this.writes.then(async () => {
      await bridgeDb.updateTable("kb_extraction_jobs").set(values).where("id", "=", this.id).execute();
    });
    this.writes = run.catch((e) => console.warn("[extractionV2] job row write failed", e));
    return run;
  }
}
