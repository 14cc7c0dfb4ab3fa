// Shortening a long session: the messages before the last ten are folded
// into one stored paragraph (merged with the summary of the even earlier
// part), which later turns are given in their place. One run per session at a
// time; a second request shares the running one.
import { completeText, currentProviderKind, modelProviderFor, type ProviderKind } from "../../../model";
import { chatLog } from "../../chat/chatLog";
import { loadSessionMessages } from "../store/messageRows";
import type { SessionSummary } from "../types";
import { CONDENSE_SYSTEM, summaryUserText } from "./summaryRequest";
import { readSummary, replaceSummary } from "./summaryRows";

export type CondenseOutcome = "shortened" | "nothing" | "failed";

export interface Condensation {
  outcome: CondenseOutcome;
  /** The new summary, when shortened. */
  summary?: SessionSummary;
}

/** A session of this many messages or fewer is never shortened. */
export const CONDENSE_MIN_EXCLUSIVE = 13;
/** The messages at the end that stay whole. */
export const KEPT_WHOLE = 10;
export const EMPTY_SUMMARY = "the summary came back empty";
const OWN_TOKENS = 4096;
const HOSTED_TOKENS = 3000;

const running = new Map<string, Promise<Condensation>>();

/** The condensation running for the session, if any. */
export const runningCondensation = (sessionId: string): Promise<Condensation> | null => running.get(sessionId) ?? null;

export function condenseSession(sessionId: string, route: ProviderKind = currentProviderKind()): Promise<Condensation> {
  const existing = running.get(sessionId);
  if (existing) return existing;
  const run = condense(sessionId, route).finally(() => running.delete(sessionId));
  running.set(sessionId, run);
  return run;
}

async function condense(sessionId: string, route: ProviderKind): Promise<Condensation> {
  try {
    const messages = await loadSessionMessages(sessionId);
    if (messages.length <= CONDENSE_MIN_EXCLUSIVE) return { outcome: "nothing" };
    const cutAt = messages.length - KEPT_WHOLE - 1;
    const prior = await readSummary(sessionId);
    const priorAt = prior ? messages.findIndex((m) => m.id === prior.upToMessageId) : -1;
    if (priorAt >= cutAt) return { outcome: "nothing" };

    const answer = await completeText(modelProviderFor(route), {
      purpose: "condense",
      system: CONDENSE_SYSTEM,
      user: summaryUserText(messages.slice(priorAt + 1, cutAt + 1), priorAt >= 0 ? prior!.text : null),
      maxTokens: route === "own_server" ? OWN_TOKENS : HOSTED_TOKENS,
    });
    const text = answer.trim();
    if (text === "") throw new Error(EMPTY_SUMMARY);
    const summary = { upToMessageId: messages[cutAt]!.id, text };
    await replaceSummary(sessionId, summary);
    chatLog.info(`the session ${sessionId} was shortened up to ${summary.upToMessageId}`);
    return { outcome: "shortened", summary };
  } catch (e) {
    chatLog.warn(`the session ${sessionId} could not be shortened`, e);
    return { outcome: "failed" };
  }
}
