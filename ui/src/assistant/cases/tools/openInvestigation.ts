// open_investigation: binds the conversation to a case, reusing one of the
// space's cases whose title says the same (an active one is continued, a
// concluded one reopened) rather than opening a duplicate.
import { machineComparable } from "../../../knowledge/machines";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { caseChanged, openCaseTab } from "../binding/caseTab";
import { activateCase } from "../binding/gateCase";
import { clearFrame, troubleshootingHooks } from "../binding/troubleshootingHooks";
import type { Investigation } from "../model/caseTypes";
import { isMapped } from "../model/readMembers";
import { cut } from "../../../knowledge/text";
import { createInvestigation, relevantInvestigations, TITLE_LIMIT } from "../records/caseRows";
import { reopenInvestigation } from "../records/conclusion";
import { textArgument, withModeNote } from "./caseTool";

const NAME = "open_investigation";
export const TITLE_REQUIRED = "title is required";
export const REUSE_WINDOW = 40;
export const PRE_CASE_SEARCH_WINDOW_MS = 5 * 60_000;

const REOPENED_NOTE =
  "A previously CONCLUDED case with this title was REOPENED and bound; continue the investigation here (its prior conclusion is kept as history).";
const REUSED_NOTE = "An ACTIVE case with this title already exists; bound to it instead of creating a duplicate. Continue recording there.";
const OPENED_NOTE = "Case opened and bound to this conversation. Record findings and hypotheses as you go.";
const RETRIEVED_FIRST =
  " You retrieved BEFORE mapping mechanisms: call map_mechanisms now and treat those prior results as unverified until the map exists.";
const MAP_FIRST = " Map the mechanism space first (map_mechanisms) before broad retrieval.";

/** Titles are compared by their letters and digits, lower-cased. */
const titleKey = machineComparable;

/** The first case whose title key equals, contains or is contained in the title's. */
function sameProblem(cases: readonly Investigation[], key: string): Investigation | undefined {
  return cases.find((c) => {
    const other = titleKey(c.title);
    // A title without letters or digits would be contained in every title.
    return other !== "" && (other === key || other.includes(key) || key.includes(other));
  });
}

export async function openInvestigation(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const title = textArgument(args.title);
  const key = titleKey(title);
  if (key === "") return toolFailure(NAME, TITLE_REQUIRED);

  const reused = sameProblem(await relevantInvestigations(ctx.orgId, REUSE_WINDOW), key);
  const reopened = !!reused && reused.status !== "active";
  if (reused && reopened) await reopenInvestigation(reused.id);
  const id = reused?.id ?? (await createInvestigation(ctx.orgId, ctx.userId, title));
  const caseTitle = reused?.title ?? cut(title, TITLE_LIMIT);

  activateCase(ctx, id);
  openCaseTab(id, caseTitle);
  caseChanged();
  const markedAt = troubleshootingHooks().takePreCaseRetrievalMark();
  const modeNote = await clearFrame(ctx);

  const retrievedFirst = markedAt !== null && Date.now() - markedAt <= PRE_CASE_SEARCH_WINDOW_MS;
  const advice = retrievedFirst ? RETRIEVED_FIRST : reused && isMapped(reused.mechanismMap) ? "" : MAP_FIRST;
  if (reused)
    return toolSuccess(
      NAME,
      withModeNote({ id, title: caseTitle, bound: true, reused: true, reopened, note: (reopened ? REOPENED_NOTE : REUSED_NOTE) + advice }, modeNote),
    );
  return toolSuccess(NAME, withModeNote({ id, title: caseTitle, bound: true, note: OPENED_NOTE + advice }, modeNote));
}
