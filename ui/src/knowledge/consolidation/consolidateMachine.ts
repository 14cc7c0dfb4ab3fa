// One consolidation run over a machine's new knowledge, resumable by phase:
// pending links resolved, duplicates merged, cross-links proposed, the tree
// patched. A run continues the machine's unfinished job when there is one.
import { nowIso } from "../../foundation/data";
import { machineScope } from "../families";
import { getSlotPaths, invalidateCoverageCache } from "../spine";
import {
  failJob,
  finishJob,
  insertJob,
  PHASES,
  runningJob,
  storePhase,
  type ConsolidationPhase,
  type ConsolidationStats,
  type JobRow,
} from "./consolidationJob";
import { stampConsolidated, workList } from "./consolidationNodes";
import { linkPhase } from "./linkPhase";
import { mergePhase } from "./mergePhase";
import { resolvePhase } from "./resolvePhase";
import { ModelBudget, type RunContext } from "./runContext";
import { spinePhase } from "./spinePhase";

export interface ConsolidationRun {
  orgId: string;
  equipmentKey: string;
  documentId?: string | null;
  resumeJobId?: string | null;
  onStep?: (step: string) => void;
  onCost?: (amount: number) => void;
}

const STEPS: Readonly<Record<Exclude<ConsolidationPhase, "done">, string>> = {
  resolve: "Resolving pending links",
  merge: "Merging duplicate entities",
  link: "Proposing cross-links",
  spine: "Patching the machine skeleton",
};

/** Where an unfinished job goes on: the link phase needs the list the merge phase builds, and a finished one patches again. */
export function resumePhase(stored: ConsolidationPhase): ConsolidationPhase {
  if (stored === "link") return "merge";
  if (stored === "done") return "spine";
  return stored;
}

async function orNull<T>(load: () => Promise<T>): Promise<T | null> {
  try {
    return await load();
  } catch {
    return null;
  }
}

export async function consolidateMachine(run: ConsolidationRun): Promise<ConsolidationStats> {
  const { orgId, equipmentKey } = run;
  const scope = await orNull(() => machineScope(orgId, equipmentKey));
  const unfinished = await runningJob(orgId, equipmentKey, run.resumeJobId);
  const job: JobRow = unfinished ?? (await insertJob(orgId, equipmentKey, run.documentId ?? null));
  const start: ConsolidationPhase = unfinished ? resumePhase(unfinished.phase) : "resolve";
  const stats = job.stats;
  if (unfinished) stats.resumed = true;
  const at = (phase: ConsolidationPhase) => PHASES.indexOf(start) <= PHASES.indexOf(phase);

  const ctx: RunContext = {
    orgId,
    equipmentKey,
    scope,
    slotPaths: (await orNull(() => getSlotPaths(orgId))) ?? new Map(),
    stats,
    budget: new ModelBudget(stats, run.onCost),
  };
  const enter = async (phase: Exclude<ConsolidationPhase, "done">) => {
    await storePhase(job.id, phase, stats);
    run.onStep?.(STEPS[phase]);
  };

  try {
    if (start === "resolve") {
      await enter("resolve");
      await resolvePhase(ctx);
    }
    if (at("link")) {
      const list = await workList(orgId, equipmentKey);
      let merged = new Set<string>();
      if (at("merge") && list.length > 0) {
        await enter("merge");
        merged = await mergePhase(ctx, list);
      }
      await enter("link");
      await linkPhase(ctx, list.filter((n) => !merged.has(n.id)));
      // Also when the budget ended the groups early: these nodes are not looked at again until they change.
      await stampConsolidated(list.map((n) => n.id), nowIso());
    }
    await enter("spine");
    await spinePhase(ctx);
    await finishJob(job.id, stats);
    invalidateCoverageCache();
    return stats;
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e);
    await failJob(job.id, message, stats).catch((f) => console.warn("[consolidation] job state could not be stored", f));
    throw e;
  }
}
