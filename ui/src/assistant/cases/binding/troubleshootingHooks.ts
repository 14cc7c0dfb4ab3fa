// Where the case tools meet the conversation's frame and the retrieval gate,
// which live elsewhere: the tools call these hooks, and the gate's module
// fills them. Until it does there is no frame to clear and no search mark.
import type { CaseContext } from "./gateCase";

export interface TroubleshootingHooks {
  /** Clears the conversation's frame because troubleshooting resumed; answers the note saying so, or null without a frame. */
  clearFrameForTroubleshooting: (ctx: CaseContext) => Promise<string | null> | string | null;
  /** The time (ms) of the last gated search made without a case, or null; the mark is cleared. */
  takePreCaseRetrievalMark: () => number | null;
}

const NONE: TroubleshootingHooks = {
  clearFrameForTroubleshooting: () => null,
  takePreCaseRetrievalMark: () => null,
};

let hooks: TroubleshootingHooks = NONE;

/** Fills the hooks; the answer puts the previous ones back. */
export function setTroubleshootingHooks(filled: Partial<TroubleshootingHooks>): () => void {
  const previous = hooks;
  hooks = { ...hooks, ...filled };
  return () => {
    hooks = previous;
  };
}

export const troubleshootingHooks = (): TroubleshootingHooks => hooks;

/** The mode note of a cleared frame; a failing hook clears nothing and says nothing. */
export async function clearFrame(ctx: CaseContext): Promise<string | null> {
  try {
    return (await hooks.clearFrameForTroubleshooting(ctx)) ?? null;
  } catch (e) {
    console.warn("[cases] the conversation's frame could not be cleared", e);
    return null;
  }
}
