// frame_design and frame_explain: the frame is checked, stored with the
// conversation, and, in an active case without a mechanism map, logged on the
// case so that it may carry a few searches there.
import { nowIso } from "../../foundation/data";
import { resolveGateCase } from "../cases";
import { appendGateLog } from "../retrieval/gateLog";
import { GATED_SEARCHES } from "../retrieval/gatedTools";
import { MAX_FRAMED_SEARCHES } from "../retrieval/gateTexts";
import { mechanismGate } from "../retrieval/mechanismGate";
import { toolFailure, toolSuccess } from "../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../tools/types";
import { checkDesignFrame, checkExplainFrame } from "./frameChecks";
import { saveFrame } from "./frameStore";
import type { DesignFrame, ExplainFrame, Frame } from "./frameTypes";

type FrameBody = Omit<DesignFrame, "case_id" | "framed_at"> | Omit<ExplainFrame, "case_id" | "framed_at">;

export const NO_CONVERSATION = "Framing works inside a conversation.";
export const CONVERSATION_NOT_SAVED = "This conversation is not saved yet; frame after the first answer.";
const SHOWN_NOTE = "The frame is shown to the user above the composer and rides in every turn of this conversation.";

const CARRIES_SEARCHES = ` This case has no mechanism map, so the frame lets up to ${MAX_FRAMED_SEARCHES} searches (${GATED_SEARCHES.join(", ")}) run for this question, each logged on the case; graph walks still need the map.`;
const CANNOT_CARRY = " This case's record of searches made without a mechanism map is full, so the frame cannot carry searches here: map the mechanisms (map_mechanisms) first.";

type Stored = { ok: true; caseNote: string } | { ok: false; result: ToolResult };

async function storeFrame(tool: string, ctx: ToolContext, frame: FrameBody, subject: string): Promise<Stored> {
  const session = ctx.sessionId;
  if (!session) return { ok: false, result: toolFailure(tool, NO_CONVERSATION) };
  const caseId = resolveGateCase(ctx);
  const full: Frame = { ...frame, case_id: caseId, framed_at: nowIso() };
  if (!(await saveFrame(session, full))) return { ok: false, result: toolFailure(tool, CONVERSATION_NOT_SAVED) };
  if (!caseId || !(await mechanismGate(caseId))) return { ok: true, caseNote: "" };
  const { appended } = await appendGateLog(caseId, { kind: full.mode, tool, detail: subject, session });
  return { ok: true, caseNote: appended ? CARRIES_SEARCHES : CANNOT_CARRY };
}

export async function frameDesign(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const checked = checkDesignFrame(args);
  if (!checked.ok) return toolFailure("frame_design", checked.message);
  const parts = checked.value;
  const stored = await storeFrame("frame_design", ctx, { mode: "design", ...parts }, parts.question);
  if (!stored.ok) return stored.result;
  return toolSuccess("frame_design", {
    framed: true,
    mode: "design",
    options: parts.options.length,
    criteria: parts.criteria.length,
    note: `${SHOWN_NOTE} Answer what must be known with targeted lookups or searches, then weigh each option against the criteria; doing nothing is the baseline.${stored.caseNote}`,
    status_line: `${parts.options.length} options, ${parts.criteria.length} criteria`,
  });
}

export async function frameExplain(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const checked = checkExplainFrame(args);
  if (!checked.ok) return toolFailure("frame_explain", checked.message);
  const parts = checked.value;
  const stored = await storeFrame("frame_explain", ctx, { mode: "explain", ...parts }, parts.topic);
  if (!stored.ok) return stored.result;
  return toolSuccess("frame_explain", {
    framed: true,
    mode: "explain",
    note: `${SHOWN_NOTE} Gather what this reader needs for that decision, at that depth, and leave out the rest.${stored.caseNote}`,
    status_line: `For ${parts.audience}, ${parts.depth} depth`,
  });
}
