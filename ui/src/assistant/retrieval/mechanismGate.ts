// The mechanism gate: an active case refuses broad retrieval until its
// mechanism map exists and is not stale.
import { getInvestigation, isMapped } from "../cases";
import { gateText } from "./gateTexts";

/** The refusal for a case that is active and not mapped; null for a missing, concluded or mapped case. */
export async function mechanismGate(caseId: string): Promise<string | null> {
  const found = await getInvestigation(caseId);
  if (!found || found.status !== "active" || isMapped(found.mechanismMap)) return null;
  return gateText(found.mechanismMap?.stale_reason ?? null);
}
