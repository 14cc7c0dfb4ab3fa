// The class history: each proposal's ranking with its mechanism classes, kept
// so that ids stay stable across proposals and calibration can score the
// rankings once the cause is known.
import { cut } from "../../../knowledge/text";
import type { CalibrationRanking, ClassHistoryEntry, Hypothesis } from "./caseTypes";

export const HISTORY_LIMIT = 40;
const NEWEST_KEPT = 10;
export const JUSTIFICATION_LIMIT = 300;
const RANKED_CLAIM_LIMIT = 120;

/** The entry a proposal adds. */
export function historyEntry(hypotheses: readonly Hypothesis[], justification: string | null, at: string): ClassHistoryEntry {
  const entry: ClassHistoryEntry = {
    at,
    classes: hypotheses.map((h) => h.mechanism_class ?? "untagged"),
    ranking: hypotheses.map((h) => ({ id: h.id, uid: h.uid, confidence: h.confidence, claim: cut(h.claim, RANKED_CLAIM_LIMIT) })),
  };
  if (justification) entry.justification = cut(justification, JUSTIFICATION_LIMIT);
  return entry;
}

/**
 * At most 40 entries: every entry that introduced a hypothesis id for the
 * first time stays (so no id is ever forgotten), with the newest
 * max(10, 40 - that count) of the others.
 */
export function trimHistory(entries: readonly ClassHistoryEntry[]): ClassHistoryEntry[] {
  if (entries.length <= HISTORY_LIMIT) return [...entries];
  const seen = new Set<string>();
  const introducing = new Set<number>();
  entries.forEach((e, i) => {
    let introduced = false;
    for (const r of e.ranking)
      if (!seen.has(r.id)) {
        seen.add(r.id);
        introduced = true;
      }
    if (introduced) introducing.add(i);
  });
  const newest = Math.max(NEWEST_KEPT, HISTORY_LIMIT - introducing.size);
  const from = entries.length - newest;
  return entries.filter((_, i) => introducing.has(i) || i >= from);
}

export const appendHypothesisClassHistory = (history: readonly ClassHistoryEntry[], entry: ClassHistoryEntry): ClassHistoryEntry[] =>
  trimHistory([...history, entry]);

/** The earlier rankings, for the calibration record. */
export const rankingsOf = (history: readonly ClassHistoryEntry[]): CalibrationRanking[] =>
  history.map((e) => ({ at: e.at, hypotheses: e.ranking.map((r) => ({ id: r.id, confidence: r.confidence })) }));

export interface PastHypothesis {
  id: string;
  uid?: string;
  claim: string;
}

/** Every id the history knows, with its latest uid and claim. */
export function pastHypothesesOf(history: readonly ClassHistoryEntry[]): Map<string, PastHypothesis> {
  const past = new Map<string, PastHypothesis>();
  for (const e of history)
    for (const r of e.ranking) {
      const known = past.get(r.id);
      past.set(r.id, { id: r.id, uid: r.uid ?? known?.uid, claim: r.claim || known?.claim || "" });
    }
  return past;
}

/** How claims are compared: lower case, runs of other characters than letters and digits as one blank, trimmed. */
export const claimKey = (claim: string): string =>
  claim
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();

/** The past ids by the key of their claim (the latest id for a claim). */
export function pastHypothesisKeysOf(history: readonly ClassHistoryEntry[]): Map<string, string> {
  const keys = new Map<string, string>();
  for (const past of pastHypothesesOf(history).values()) if (past.claim) keys.set(claimKey(past.claim), past.id);
  return keys;
}
