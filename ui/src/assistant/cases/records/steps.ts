// The user's changes to single diagnostic steps on the case page: a tick and
// a deletion. Each is written over the list it was made on, so a step list
// the assistant stores meanwhile is never overwritten by an older one.
import type { Step } from "../model/caseTypes";
import { readSteps } from "../model/readMembers";
import { CASE_GONE } from "./caseRows";
import { rewriteMember } from "./memberSql";

export const STEP_CHANGED = "That step changed meanwhile; look again.";

/** A step as the view shows it: its place and its text. */
export interface ShownStep {
  index: number;
  step: string;
}

function rewriteStep(id: string, shown: ShownStep, change: (steps: Step[], at: number) => Step[]): Promise<unknown> {
  return rewriteMember(
    id,
    "suggested_steps",
    (stored) => {
      const steps = readSteps(stored);
      if (steps[shown.index]?.step !== shown.step) throw new Error(STEP_CHANGED);
      return change(steps, shown.index);
    },
    { gone: CASE_GONE, changed: STEP_CHANGED },
  );
}

/** Ticks the step done, or not. */
export async function setStepDone(id: string, shown: ShownStep, done: boolean): Promise<void> {
  await rewriteStep(id, shown, (steps, at) => steps.map((s, i) => (i === at ? { ...s, done } : s)));
}

export async function deleteStep(id: string, shown: ShownStep): Promise<void> {
  await rewriteStep(id, shown, (steps, at) => steps.filter((_, i) => i !== at));
}
