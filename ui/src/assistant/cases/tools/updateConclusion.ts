// update_conclusion: the case's conclusion, and with an outcome its
// resolution. A cause the user named on the case page is theirs: the
// assistant may reword the conclusion but not change that cause.
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { causeNamedByUser } from "../model/calibration";
import { caseState } from "../model/caseState";
import { OUTCOMES, type Outcome } from "../model/caseTypes";
import { setConclusion } from "../records/conclusion";
import { caseChanged, onBoundCase, reread, textArgument } from "./caseTool";

const NAME = "update_conclusion";

export const USER_CLOSED_CASE =
  "The user closed this case as a confirmed fix and named its cause on the case page; only they change that there (Reopen, then Resolve). To reword the conclusion, leave outcome out.";
export const CAUSE_NEEDS_CONFIRMED = 'confirmed_hypothesis goes with outcome "confirmed": send both, or leave confirmed_hypothesis out.';

const isOutcome = (v: unknown): v is Outcome => (OUTCOMES as readonly unknown[]).includes(v);

export function updateConclusion(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (c) => {
    const outcome = isOutcome(args.outcome) ? args.outcome : null;
    const userCause = causeNamedByUser(c);
    if (outcome && outcome !== "confirmed" && userCause) return toolFailure(NAME, USER_CLOSED_CASE);

    const given = textArgument(args.confirmed_hypothesis);
    const cause = given === "" ? null : given.toLowerCase() === "none" ? "none" : given.toUpperCase();
    if (cause !== null) {
      if (!outcome) return toolFailure(NAME, CAUSE_NEEDS_CONFIRMED);
      if (outcome !== "confirmed") return toolFailure(NAME, `confirmed_hypothesis names the cause of a confirmed fix; with outcome "${outcome}" leave it out.`);
      if (userCause && userCause !== cause)
        return toolFailure(
          NAME,
          `The user named ${userCause === "none" ? '"none of these"' : userCause} as the cause on the case page; only they change it there (Reopen, then Resolve). To reword the conclusion, leave confirmed_hypothesis out.`,
        );
      const ids = c.hypotheses.map((h) => h.id);
      if (cause !== "none" && !ids.includes(cause))
        return toolFailure(NAME, `No hypothesis ${cause} on this case. Its hypotheses: ${ids.length > 0 ? ids.join(", ") : "none"}; send "none" when the cause was none of them.`);
    }

    await setConclusion(c.id, textArgument(args.conclusion), outcome, cause);
    caseChanged();
    return toolSuccess(NAME, { saved: true, concluded: outcome !== null, case_state: caseState(await reread(c.id)) });
  });
}
