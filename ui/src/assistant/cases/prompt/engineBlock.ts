// The case block of the system prompt and the service report of a stored
// case, read with its sub-cases under the workflow profile in force.
import { useCurrentProfile } from "../../../workflow/currentProfile";
import { INVESTIGATION_PROTOCOL_LINES } from "../../instructions";
import { getInvestigation, listInvestigations } from "../records/caseRows";
import { caseBlockText, type CaseBlockInput } from "./caseBlock";
import { serviceReport } from "./serviceReport";

/** The case, its sub-cases and the profile in force; null when the case is gone. */
export async function caseBlockInput(id: string): Promise<CaseBlockInput | null> {
  const c = await getInvestigation(id);
  if (!c) return null;
  return { case: c, subCases: await listInvestigations(c.orgId, c.id), profile: useCurrentProfile.getState().current.profile };
}

/** The block the prompt carries while the case is active; "" when the case is gone. */
export async function buildEngineBlock(id: string): Promise<string> {
  const input = await caseBlockInput(id);
  return input ? caseBlockText(input, INVESTIGATION_PROTOCOL_LINES) : "";
}

/** The case's service report as Markdown; null when the case is gone. */
export async function buildServiceReport(id: string): Promise<string | null> {
  const input = await caseBlockInput(id);
  return input ? serviceReport(input.case, input.profile) : null;
}
