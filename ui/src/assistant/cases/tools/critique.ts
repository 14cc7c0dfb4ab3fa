// critique (behind a card, always asked): a second, skeptical model call over
// the conversation's case or a workspace draft. The card says what it costs;
// the check refuses before the card when there is nothing to read.
import { errorText } from "../../../foundation/native";
import { workspacePathProblem, wsRead } from "../../../foundation/workspace";
import { currentModelProvider } from "../../../model";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { resolveGateCase } from "../binding/gateCase";
import { caseMaterial, caseNotReady, draftForReview, isDraftFile, runCritique, type ReviewMaterial } from "../prompt/critique";
import { CASE_GONE, getInvestigation } from "../records/caseRows";
import { profileInForce, textArgument } from "./caseTool";

const NAME = "critique";
export const NO_CRITIQUE_TARGET = "No case is open in this conversation: pass case_id, or path for a draft.";
export const CRITIQUE_NOTE =
  "Tell the user each point in a sentence or two, then address it: rule the alternative in or out, firm up or drop the weak citation, and write the assumption down or check it.";
const COST_LINE = "One extra call, charged like a message";

type Target = { kind: "draft"; path: string } | { kind: "case"; id: string };

/** The draft the call names, else its case, the conversation's, or the gated one; null when none. */
function targetOf(args: ToolArguments, ctx: ToolContext): Target | null {
  const path = textArgument(args.path);
  if (path) return { kind: "draft", path };
  const id = textArgument(args.case_id) || resolveGateCase(ctx);
  return id ? { kind: "case", id } : null;
}

/** Why the critique cannot run, or null; the resolved case goes into the call, so the approved run reads the same case. */
export async function checkCritique(args: ToolArguments, ctx: ToolContext): Promise<string | null> {
  const target = targetOf(args, ctx);
  if (!target) return NO_CRITIQUE_TARGET;
  if (target.kind === "draft") {
    const problem = workspacePathProblem(target.path);
    if (problem) return problem;
    if (!isDraftFile(target.path)) return `A draft to critique is an HTML, markdown or text file; "${target.path}" is not.`;
    try {
      await wsRead(target.path, ctx.orgId);
    } catch {
      return `No workspace file at "${target.path}".`;
    }
    return null;
  }
  args.case_id = target.id;
  const c = await getInvestigation(target.id);
  if (!c) return CASE_GONE;
  return caseNotReady(c);
}

export async function critiquePreview(args: ToolArguments, ctx: ToolContext): Promise<ToolPreview | null> {
  const target = targetOf(args, ctx);
  if (!target) return null;
  let what: string;
  if (target.kind === "draft") what = target.path;
  else {
    args.case_id = target.id;
    what = (await getInvestigation(target.id))?.title || "this case";
  }
  return {
    kind: "text",
    title: `Critique ${what}`,
    body: `A second model call reads the ${target.kind === "draft" ? "draft" : "case"} and returns the strongest alternative explanation, the weakest citation and the unstated assumption.`,
    details: [COST_LINE],
    allowLabel: null,
  };
}

async function materialOf(target: Target, ctx: ToolContext): Promise<ReviewMaterial | string> {
  if (target.kind === "draft") {
    const refusal = await checkCritique({ path: target.path }, ctx);
    return refusal ?? draftForReview(target.path, ctx.orgId);
  }
  return caseMaterial(target.id, profileInForce());
}

export async function critique(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const target = targetOf(args, ctx);
  if (!target) return toolFailure(NAME, NO_CRITIQUE_TARGET);
  const material = await materialOf(target, ctx);
  if (typeof material === "string") return toolFailure(NAME, material);
  let report: string;
  try {
    report = await runCritique(currentModelProvider(), material);
  } catch (e) {
    return toolFailure(NAME, `The critique call failed: ${errorText(e)}`);
  }
  const what = target.kind === "draft" ? target.path : material.title;
  return toolSuccess(NAME, { target: what, report, note: CRITIQUE_NOTE, status_line: `Critique of ${what}` });
}
