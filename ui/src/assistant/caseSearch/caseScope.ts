// The case a tool call works for, as the searches need it: its machine, and
// the generation and software that decide whether a fact applies to it.
import type { CaseScope } from "../../knowledge/families";
import { getInvestigation, resolveGateCase } from "../cases";
import type { ToolContext } from "../tools/types";

export interface BoundCaseScope {
  caseId: string | null;
  /** The machine key of the case header. */
  machine: string | null;
  /** The header's generation and software, when it has either. */
  scope: CaseScope | null;
}

const NO_CASE: BoundCaseScope = { caseId: null, machine: null, scope: null };

export async function boundCaseScope(ctx: ToolContext): Promise<BoundCaseScope> {
  const caseId = resolveGateCase(ctx);
  if (!caseId) return NO_CASE;
  const found = await getInvestigation(caseId).catch(() => null);
  if (!found) return { ...NO_CASE, caseId };
  const { equipment_key, generation, software_version } = found.header;
  return {
    caseId,
    machine: equipment_key ?? null,
    scope: generation || software_version ? { generation: generation ?? null, software: software_version ?? null } : null,
  };
}

/** "generation Gen B, software 5.1": the scope in words. */
export function scopeWords(scope: CaseScope): string {
  return [scope.generation ? `generation ${scope.generation}` : "", scope.software ? `software ${scope.software}` : ""]
    .filter(Boolean)
    .join(", ");
}
