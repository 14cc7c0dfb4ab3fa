// A conversation that goes back to troubleshooting (a case opened, mapped, a
// new symptom, hypotheses) drops its design or explanation frame, and the
// tool's answer says so.
import type { ToolContext } from "../tools/types";
import { readFrame, saveFrame } from "./frameStore";
import { frameNoun, frameSubject } from "./frameTypes";

/** The mode note of the cleared frame, or null when the conversation had none. */
export async function clearFrameForTroubleshooting(ctx: Pick<ToolContext, "sessionId">): Promise<string | null> {
  if (!ctx.sessionId) return null;
  const frame = await readFrame(ctx.sessionId);
  if (!frame || !(await saveFrame(ctx.sessionId, null))) return null;
  return `The conversation is back to troubleshooting, so its ${frameNoun(frame)} frame ("${frameSubject(frame)}") is cleared; pin what still matters with pin_result.`;
}
