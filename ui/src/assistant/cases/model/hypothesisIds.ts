// Ids and stamps of proposed hypotheses. An id names one claim for the life
// of the case: findings link to it and calibration scores it, so a claim
// proposed again keeps its id, and a new claim never takes a number used
// before, not even one known only from a link or from the history.
import { cut } from "../../../knowledge/text";
import type { ClassHistoryEntry, Finding, Hypothesis } from "./caseTypes";
import { claimKey, pastHypothesesOf } from "./classHistory";
import { hypothesisNumber, linkedIds } from "./readMembers";

const HISTORY_CLAIM_LIMIT = 120;

export interface Proposed {
  /** The id the proposal gave, as sent. */
  givenId?: string;
  claim: string;
}

/** The number above every id of the current hypotheses, the findings' links and the history. */
export function nextFreeNumber(current: readonly Hypothesis[], findings: readonly Finding[], history: readonly ClassHistoryEntry[]): number {
  const ids = [...current.map((h) => h.id), ...linkedIds(findings), ...pastHypothesesOf(history).keys()];
  return ids.reduce((max, id) => Math.max(max, hypothesisNumber(id) ?? 0), 0) + 1;
}

/** The id of each proposal, in order. */
export function assignHypothesisIds(
  proposed: readonly Proposed[],
  current: readonly Hypothesis[],
  findings: readonly Finding[],
  history: readonly ClassHistoryEntry[],
): string[] {
  let next = nextFreeNumber(current, findings, history);
  const past = pastHypothesesOf(history);
  const currentIds = new Set(current.map((h) => h.id));
  const taken = new Set<string>();
  const currentWithClaim = (key: string) => current.find((h) => !taken.has(h.id) && claimKey(h.claim) === key)?.id;
  const pastWithClaim = (key: string) => {
    const short = claimKey(cut(key, HISTORY_CLAIM_LIMIT));
    for (const p of past.values()) if (!currentIds.has(p.id) && !taken.has(p.id) && claimKey(p.claim) === short) return p.id;
    return undefined;
  };
  return proposed.map((p) => {
    const given = (p.givenId ?? "").trim().toUpperCase();
    const key = claimKey(p.claim);
    let id: string | undefined;
    if (given !== "" && currentIds.has(given) && !taken.has(given)) {
      const holder = current.find((h) => h.id === given)!;
      const other = claimKey(holder.claim) === key ? undefined : current.find((h) => h.id !== given && !taken.has(h.id) && claimKey(h.claim) === key);
      id = other?.id ?? given;
    } else if (given !== "" && !currentIds.has(given) && past.has(given) && !taken.has(given)) {
      const owner = currentWithClaim(key) ?? pastWithClaim(p.claim);
      if (owner === undefined || owner === given) id = given;
    }
    id ??= currentWithClaim(key) ?? pastWithClaim(p.claim) ?? `H${next++}`;
    taken.add(id);
    return id;
  });
}

const sameList = (a?: readonly string[], b?: readonly string[]) => JSON.stringify(a ?? []) === JSON.stringify(b ?? []);

/** Whether a proposal changed what a hypothesis says. */
export function hypothesisChanged(before: Hypothesis, after: Hypothesis): boolean {
  return (
    before.claim !== after.claim ||
    before.confidence !== after.confidence ||
    (before.causal_chain ?? "") !== (after.causal_chain ?? "") ||
    (before.test ?? "") !== (after.test ?? "") ||
    before.mechanism_class !== after.mechanism_class ||
    !sameList(before.assumptions, after.assumptions)
  );
}

/**
 * The stamps of a proposed hypothesis with its id: a current one keeps its
 * own (with `updated_at` now when it changed); a new one takes the uid its id
 * had in the history, else a new one, and is written by `user` now.
 */
export function stampHypothesis(
  h: Hypothesis,
  current: readonly Hypothesis[],
  history: readonly ClassHistoryEntry[],
  user: string | null,
  now: string,
  newUid: () => string,
): Hypothesis {
  const before = current.find((c) => c.id === h.id);
  const stamped: Hypothesis = { ...h };
  if (before) {
    for (const key of ["uid", "by", "at", "updated_at"] as const) if (before[key] !== undefined) stamped[key] = before[key];
    // Hypotheses stored before uids existed get one now, so links can name them.
    stamped.uid ??= newUid();
    if (hypothesisChanged(before, h)) stamped.updated_at = now;
    return stamped;
  }
  stamped.uid = pastHypothesesOf(history).get(h.id)?.uid ?? newUid();
  if (user) stamped.by = user;
  stamped.at = now;
  return stamped;
}
