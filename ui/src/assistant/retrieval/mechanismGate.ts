// The mechanism gate: an active case refuses broad retrieval until its
// mechanism map exists and is not stale.
import { getInvestigation, isMapped } from "../cases";
import { gateText } from "./gateTexts";

export interface CaseGate {
  /** The refusal, or null for a missing, concluded or mapped case. */
  refusal: string | null;
  /** When the case's map was made, if it has one. */
  mappedAt: string | null;
}

export async function caseGate(caseId: string): Promise<CaseGate> {
  const found = await getInvestigation(caseId);
  const mappedAt = found?.mechanismMap?.mapped_at ?? null;
  if (!found || found.status !== "active" || isMapped(found.mechanismMap)) return { refusal: null, mappedAt };
  return { refusal: gateText(found.mechanismMap?.stale_reason ?? null), mappedAt };
}

/** The refusal text for a case that is active and not mapped, else null. */
export async function mechanismGate(caseId: string): Promise<string | null> {
  return (await caseGate(caseId)).refusal;
}
