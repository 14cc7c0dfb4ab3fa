// record_finding: one verified piece of evidence with its citation and the
// workflow's fields, linked to the hypotheses it bears on once they exist. A
// new symptom makes the mechanism map stale.
import { cut } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { activateCase } from "../binding/gateCase";
import { clearFrame } from "../binding/troubleshootingHooks";
import { caseState } from "../model/caseState";
import type { FindingLink, Investigation } from "../model/caseTypes";
import { LINK_SHAPE, linkTerms } from "../model/findingLinks";
import { checkWorkflowFields } from "../model/workflowFields";
import { appendFinding } from "../records/findings";
import { setHypotheses } from "../records/hypotheses";
import { markMechanismMapStale } from "../records/mechanismMap";
import { caseChanged, isPlainObject, jsonArgument, onBoundCase, profileInForce, reread, textArgument, withModeNote } from "./caseTool";

const NAME = "record_finding";
const SYMPTOM_IN_REASON = 120;

export const LINKS_BEFORE_HYPOTHESES =
  "Recorded without links: this case has no hypotheses yet. Link the finding when you propose them (evidence on propose_hypotheses).";
export const NEW_SYMPTOM_NOTE =
  "New symptom recorded: the mechanism map is stale. Re-map (map_mechanisms) against the enlarged symptom set before further broad retrieval.";

/** Whether links were sent at all: a blank text or an empty list is none. */
function linksSent(value: unknown): boolean {
  if (value === undefined || value === null) return false;
  if (typeof value === "string") return value.trim() !== "" && value.trim() !== "[]";
  return !(Array.isArray(value) && value.length === 0);
}

/** The links of the finding (one per hypothesis, the later winning), or the refusal. */
function readLinks(value: unknown, c: Investigation): FindingLink[] | string {
  const parsed = jsonArgument(value);
  if (!parsed.ok) return `links_json is not valid JSON; send a JSON array of ${LINK_SHAPE}`;
  if (!Array.isArray(parsed.value)) return `links_json must be a JSON array of ${LINK_SHAPE}`;
  const ids = c.hypotheses.map((h) => h.id);
  const byHypothesis = new Map<string, FindingLink>();
  for (const item of parsed.value) {
    const record = isPlainObject(item) ? item : {};
    const id = textArgument(record.hypothesis).toUpperCase();
    const hypothesis = c.hypotheses.find((h) => h.id === id);
    if (!hypothesis)
      return `No hypothesis ${id || "(none given)"} on this case. Its hypotheses: ${ids.length > 0 ? ids.join(", ") : "none yet (propose them first)"}.`;
    const terms = linkTerms(record);
    if ("error" in terms) return terms.error;
    const link: FindingLink = { hypothesis: id, ...terms };
    if (hypothesis.uid) link.hypothesis_uid = hypothesis.uid;
    byHypothesis.delete(id);
    byHypothesis.set(id, link);
  }
  return [...byHypothesis.values()];
}

export function recordFinding(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (c) => {
    const fields = checkWorkflowFields(args.fields_json, profileInForce().finding_fields, NAME);
    if (!fields.ok) return toolFailure(NAME, fields.error);

    let links: FindingLink[] = [];
    let linksNote: string | undefined;
    if (linksSent(args.links_json)) {
      if (c.hypotheses.length === 0) linksNote = LINKS_BEFORE_HYPOTHESES;
      else {
        const read = readLinks(args.links_json, c);
        if (typeof read === "string") return toolFailure(NAME, read);
        links = read;
      }
    }
    // Links name the ids the case shows; hypotheses stored without ids get theirs stored first.
    if (links.length > 0 && c.hypothesisIdsAssigned) await setHypotheses(c.id, c.hypotheses);

    const text = textArgument(args.text);
    const count = await appendFinding(
      c.id,
      { text, citation: textArgument(args.citation), ...(fields.fields ? { fields: fields.fields } : {}), ...(links.length > 0 ? { links } : {}) },
      ctx.userId,
    );
    const newSymptom = args.kind === "new_symptom";
    let modeNote: string | null = null;
    if (newSymptom) {
      await markMechanismMapStale(c.id, `new symptom: ${cut(text, SYMPTOM_IN_REASON)}`);
      activateCase(ctx, c.id);
      modeNote = await clearFrame(ctx);
    }
    caseChanged();

    const data: Record<string, unknown> = { recorded: true, finding: `F${count}`, findings_total: count };
    if (linksNote) data.links_note = linksNote;
    if (newSymptom) data.note = NEW_SYMPTOM_NOTE;
    return toolSuccess(NAME, { ...withModeNote(data, modeNote), case_state: caseState(await reread(c.id)) });
  });
}
