// The ranked hypotheses and the diagnostic steps of a case: whole-list writes
// (the later of two wins). The row's leading hypothesis and its confidence
// follow the first of the list, for the lists and the search.
import { bridgeDb, changeStamp } from "../../../foundation/data";
import type { ClassHistoryEntry, Hypothesis, ReadHypothesis, Step } from "../model/caseTypes";
import { readFindings, readHypotheses } from "../model/readMembers";
import { notFound } from "./caseRows";

/** A hypothesis as stored: without the reading's marks. */
export function storedHypothesis(h: ReadHypothesis | Hypothesis): Hypothesis {
  const { confidenceUnknown: _unknown, ...stored } = h as ReadHypothesis;
  return stored;
}

/** Stores the list (and, from a proposal, the class history with it). */
export async function setHypotheses(id: string, list: readonly Hypothesis[], history?: readonly ClassHistoryEntry[]): Promise<void> {
  const hypotheses = list.map(storedHypothesis);
  const first = hypotheses[0];
  await bridgeDb
    .updateTable("investigations")
    .set({
      reasoning_chain: JSON.stringify(hypotheses),
      hypothesis: first?.claim ?? null,
      confidence: first?.confidence ?? null,
      ...(history ? { hypothesis_class_history: history } : {}),
      ...changeStamp(),
    })
    .where("id", "=", id)
    .execute();
}

/** The steps' `checks_hypothesis_uid` filled from the hypotheses' uids. */
export function withCheckedUids(steps: readonly Step[], hypotheses: readonly Hypothesis[]): Step[] {
  const uids = new Map(hypotheses.flatMap((h) => (h.uid ? [[h.id, h.uid] as const] : [])));
  return steps.map((s) => {
    const uid = s.checks_hypothesis ? uids.get(s.checks_hypothesis.trim().toUpperCase()) : undefined;
    return uid ? { ...s, checks_hypothesis_uid: uid } : s;
  });
}

export async function setSteps(id: string, steps: readonly Step[]): Promise<void> {
  const row = await bridgeDb.selectFrom("investigations").select(["reasoning_chain", "evidence"]).where("id", "=", id).executeTakeFirst();
  if (!row) throw new Error(notFound(id));
  const { hypotheses } = readHypotheses(row.reasoning_chain, readFindings(row.evidence));
  await bridgeDb
    .updateTable("investigations")
    .set({ suggested_steps: JSON.stringify(withCheckedUids(steps, hypotheses)), ...changeStamp() })
    .where("id", "=", id)
    .execute();
}
