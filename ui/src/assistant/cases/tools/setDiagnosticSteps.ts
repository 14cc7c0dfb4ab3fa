// set_diagnostic_steps: the case's ordered checklist, each step with the
// hypothesis it checks, its effort and the workflow's step fields. A step the
// user already ticked stays ticked when the plan names it again.
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { caseState } from "../model/caseState";
import type { Step } from "../model/caseTypes";
import { claimKey } from "../model/classHistory";
import { hypothesisNumber } from "../model/readMembers";
import { checkWorkflowFields } from "../model/workflowFields";
import { setSteps } from "../records/hypotheses";
import { caseChanged, isPlainObject, jsonArgument, onBoundCase, profileInForce, reread, textArgument } from "./caseTool";

const NAME = "set_diagnostic_steps";
export const MAX_STEPS = 12;
export const NO_VALID_STEP =
  'Every step needs a non-blank "step" text, as in [{"step": "Compare the stage log with the drift times", "checks_hypothesis": "H1", "effort": "15 min"}]. Resubmit with the "step" key.';
const DROPPED_NOTE = 'dropped items lacked a "step" string';

export function setDiagnosticSteps(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (c) => {
    const parsed = jsonArgument(args.steps_json);
    if (!parsed.ok) return toolFailure(NAME, "steps_json is not valid JSON");
    if (!Array.isArray(parsed.value)) return toolFailure(NAME, "steps_json must be a JSON array");
    const defs = profileInForce().step_fields;
    const done = new Set(c.steps.filter((s) => s.done).map((s) => claimKey(s.step)));
    const steps: Step[] = [];
    let dropped = 0;
    for (const [i, item] of parsed.value.entries()) {
      const text = isPlainObject(item) ? textArgument(item.step) : "";
      if (!isPlainObject(item) || text === "") {
        dropped++;
        continue;
      }
      const fields = checkWorkflowFields(item.fields, defs, `${NAME} step ${i + 1}`);
      if (!fields.ok) return toolFailure(NAME, fields.error);
      const step: Step = { step: text };
      const checks = textArgument(item.checks_hypothesis);
      if (checks) step.checks_hypothesis = hypothesisNumber(checks) !== null ? checks.toUpperCase() : checks;
      const effort = textArgument(item.effort);
      if (effort) step.effort = effort;
      if (fields.fields) step.fields = fields.fields;
      if (done.has(claimKey(text))) step.done = true;
      steps.push(step);
    }
    if (steps.length === 0) return toolFailure(NAME, NO_VALID_STEP);

    const kept = steps.slice(0, MAX_STEPS);
    await setSteps(c.id, kept);
    caseChanged();
    const data: Record<string, unknown> = { saved: kept.length };
    if (dropped > 0) {
      data.dropped = dropped;
      data.note = DROPPED_NOTE;
    }
    return toolSuccess(NAME, { ...data, case_state: caseState(await reread(c.id)) });
  });
}
