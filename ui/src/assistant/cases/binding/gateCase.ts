// Which case a tool call acts on. A conversation's own case comes first; else
// the window's active case, but only while a tool activated it in the last
// three minutes, so a case the user merely looked at does not capture a chat.
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import type { ToolContext } from "../../tools/types";

export const GATE_CASE_WINDOW_MS = 3 * 60_000;

export type CaseContext = ToolContext;

// When each case was last activated by a tool, for this run of the window.
const activatedAt = new Map<string, number>();

export function markCaseActivated(id: string): void {
  activatedAt.set(id, Date.now());
}

/** Forgets every activation (tests start from nothing). */
export function forgetCaseActivations(): void {
  activatedAt.clear();
}

export function resolveGateCase(ctx: Pick<CaseContext, "investigationId">): string | null {
  if (ctx.investigationId) return ctx.investigationId;
  const active = useInvestigationStore.getState().activeInvestigationId;
  if (!active) return null;
  const at = activatedAt.get(active);
  return at !== undefined && Date.now() - at <= GATE_CASE_WINDOW_MS ? active : null;
}

/** Makes the case the context's and the window's active one, activated by a tool now. */
export function activateCase(ctx: CaseContext, id: string): void {
  ctx.investigationId = id;
  useInvestigationStore.getState().setActiveInvestigation(id, "chat");
  markCaseActivated(id);
}
