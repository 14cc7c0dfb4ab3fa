// Consolidation jobs a closed program left running, continued when their
// space is entered (the shell runs this once per space, 15 seconds later).
import { installSpaceWork } from "../../foundation/shell/start/enterSpace";
import { runningJobs, type JobRow } from "./consolidationJob";
import { consolidateMachine } from "./consolidateMachine";

export async function resumeConsolidationJobs(orgId: string): Promise<void> {
  let jobs: JobRow[];
  try {
    jobs = await runningJobs(orgId);
  } catch (e) {
    console.warn("[consolidation] janitor failed", e);
    return;
  }
  for (const job of jobs) {
    console.info(`[consolidation] resuming job ${job.id} (phase ${job.phase})`);
    try {
      await consolidateMachine({ orgId, equipmentKey: job.equipmentKey, documentId: job.documentId, resumeJobId: job.id });
    } catch (e) {
      console.warn("[consolidation] resume failed", e);
    }
  }
}

/** Makes it the shell's consolidation step; installing it again changes nothing. */
export function registerConsolidationResume(): void {
  installSpaceWork({ resumeConsolidationJobs });
}
