// What the case tools share: the bound case or the refusal without one, the
// workflow profile in force, JSON arguments read as the model sends them, and
// the case lists told of a change.
import { useCurrentProfile } from "../../../workflow/currentProfile";
import type { WorkflowProfile } from "../../../workflow/profile";
import { toolFailure } from "../../tools/results";
import type { ToolContext, ToolResult } from "../../tools/types";
import { resolveGateCase } from "../binding/gateCase";
import type { Investigation } from "../model/caseTypes";
import { CASE_GONE, getInvestigation } from "../records/caseRows";

export const NO_ACTIVE_CASE = "No active investigation in this conversation.";

/** Runs `work` on the conversation's case, or answers why there is none. */
export async function onBoundCase(name: string, ctx: ToolContext, work: (c: Investigation) => Promise<ToolResult>): Promise<ToolResult> {
  const id = resolveGateCase(ctx);
  if (!id) return toolFailure(name, NO_ACTIVE_CASE);
  const found = await getInvestigation(id);
  if (!found) return toolFailure(name, CASE_GONE);
  return work(found);
}

/** The profile the window follows now (the default one when none is loaded). */
export const profileInForce = (): WorkflowProfile => useCurrentProfile.getState().current.profile;

export type JsonArgument = { ok: true; value: unknown } | { ok: false };

/** An argument the declaration sends as JSON text; a value the model sent already parsed is taken as it is. */
export function jsonArgument(value: unknown): JsonArgument {
  if (typeof value !== "string") return { ok: true, value };
  try {
    return { ok: true, value: JSON.parse(value) };
  } catch {
    return { ok: false };
  }
}

export const isPlainObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** The argument as trimmed text ("" when absent or not text). */
export const textArgument = (value: unknown): string => (typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "");

export { caseChanged } from "../binding/caseTab";

/** Reads the case again after a write, for the answer's case state. */
export async function reread(id: string): Promise<Investigation> {
  const c = await getInvestigation(id);
  if (!c) throw new Error(CASE_GONE);
  return c;
}

/** The answer with the frame's mode note, when a frame was cleared. */
export const withModeNote = <T extends Record<string, unknown>>(data: T, modeNote: string | null): T & { mode_note?: string } =>
  modeNote ? { ...data, mode_note: modeNote } : data;
