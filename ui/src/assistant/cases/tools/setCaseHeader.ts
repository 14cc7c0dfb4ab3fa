// set_case_header: what the case is about (the machine by its registered key,
// serial, symptom signature, resolution ...), and later whether a confirmed
// fix held, also on a closed case this conversation is not bound to.
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { resolveGateCase } from "../binding/gateCase";
import { FIX_HELD_ANSWERS, HEADER_FIELDS, type FixHeld, type Investigation } from "../model/caseTypes";
import { describeHeader, isFixHeld, isHeaderEmpty, mergeHeaderFields, sentMachine } from "../model/header";
import { getInvestigation } from "../records/caseRows";
import { recordFixHeld, setHeader } from "../records/header";
import { onlyMachineKey, resolveMachineKey } from "../records/machineKey";
import { caseChanged, isPlainObject, jsonArgument, NO_ACTIVE_CASE, textArgument } from "./caseTool";

const NAME = "set_case_header";

export const CASE_ID_ALONE = "case_id is only for fix_held, alone: other header fields are set in the case's own conversation.";
export const NO_BOUND_CASE_FOR_FIX =
  "No case is bound to this conversation. Pass case_id with fix_held (search_investigations gives the ids); never reopen a case to record whether its fix held.";
export const FIX_NEEDS_CONFIRMED = "fix_held answers whether a confirmed fix held; this case is not closed with a confirmed fix.";
const SIGNATURE_NOTE = "similar_cases with this symptom signature finds cases that hit it before.";

const closedAsConfirmed = (c: Investigation) => c.status !== "active" && c.outcome === "confirmed";
const fixHeldText = (answer: FixHeld) => `${answer} (recorded, with a follow-up finding)`;

function fieldsOf(sent: unknown): Record<string, unknown> | string {
  if (sent === undefined || sent === null || (typeof sent === "string" && sent.trim() === "")) return {};
  const names = HEADER_FIELDS.join(", ");
  const parsed = jsonArgument(sent);
  if (!parsed.ok) return `fields_json is not valid JSON; send an object with any of: ${names}`;
  if (!isPlainObject(parsed.value)) return `fields_json must be a JSON object with any of: ${names}`;
  return parsed.value;
}

/** fix_held on a case named by id: only for a case closed with a confirmed fix. */
async function fixHeldOnNamedCase(args: ToolArguments, ctx: ToolContext, caseId: string): Promise<ToolResult> {
  const fields = fieldsOf(args.fields_json);
  if (args.fix_held === undefined || typeof fields === "string" || Object.keys(fields).length > 0) return toolFailure(NAME, CASE_ID_ALONE);
  const c = await getInvestigation(caseId);
  if (!c || c.orgId !== ctx.orgId) return toolFailure(NAME, `No case ${caseId}; search_investigations gives case ids.`);
  if (!isFixHeld(args.fix_held)) return toolFailure(NAME, `fix_held must be one of: ${FIX_HELD_ANSWERS.join(", ")}, as the user reported it.`);
  if (!closedAsConfirmed(c)) return toolFailure(NAME, `"${c.title}" is not closed with a confirmed fix, so there is no fix to follow up.`);
  await recordFixHeld(c.id, args.fix_held, ctx.userId);
  caseChanged();
  return toolSuccess(NAME, { case: c.title, fix_held: fixHeldText(args.fix_held), status_line: "Fix follow-up recorded" });
}

export async function setCaseHeader(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const caseId = textArgument(args.case_id);
  if (caseId !== "") return fixHeldOnNamedCase(args, ctx, caseId);

  const id = resolveGateCase(ctx);
  if (!id) return toolFailure(NAME, args.fix_held !== undefined ? NO_BOUND_CASE_FOR_FIX : NO_ACTIVE_CASE);
  const c = await getInvestigation(id);
  if (!c) return toolFailure(NAME, "That case no longer exists.");

  const fields = fieldsOf(args.fields_json);
  if (typeof fields === "string") return toolFailure(NAME, fields);
  const checked = mergeHeaderFields(c.header, fields);
  if (!checked.ok) return toolFailure(NAME, checked.error);

  const fixHeld = args.fix_held;
  if (fixHeld !== undefined && (!isFixHeld(fixHeld) || !closedAsConfirmed(c))) return toolFailure(NAME, FIX_NEEDS_CONFIRMED);

  let machineKey: string | undefined;
  let machineNote: string | null = null;
  const machine = sentMachine(fields);
  if (machine !== null) {
    const resolved = await resolveMachineKey(ctx.orgId, machine);
    machineKey = resolved.key;
    machineNote = resolved.note;
  }
  const merged = mergeHeaderFields(c.header, fields, machineKey);
  if (!merged.ok) return toolFailure(NAME, merged.error);
  const header = merged.header;
  if (isHeaderEmpty(c.header) && machine === null) {
    const only = await onlyMachineKey(ctx.orgId);
    if (only) header.equipment_key = only;
  }

  await setHeader(c.id, header);
  if (fixHeld !== undefined && isFixHeld(fixHeld)) await recordFixHeld(c.id, fixHeld, ctx.userId);
  caseChanged();

  const words = describeHeader({ ...header, ...(isFixHeld(fixHeld) ? { fix_held: fixHeld } : {}) });
  const notes = [machineNote, header.symptom_signature ? SIGNATURE_NOTE : null].filter((n): n is string => !!n);
  const data: Record<string, unknown> = { header: words || "(empty)" };
  if (isFixHeld(fixHeld)) data.fix_held = fixHeldText(fixHeld);
  data.status_line = "Case header updated";
  if (notes.length > 0) data.note = notes.join(" ");
  return toolSuccess(NAME, data);
}
