// The findings of a case. An append is one statement that adds the finding in
// the database and answers the new count, so a finding the assistant records
// while the user edits another one is never lost; an edit of one finding is
// written only over the list it was made on, and made again on a newer one.
import { sql } from "kysely";

import { bridgeDb, changeStamp, entryStamp, nowIso } from "../../../foundation/data";
import type { Finding, Hypothesis } from "../model/caseTypes";
import { readFindings, readHypotheses } from "../model/readMembers";
import { CASE_GONE, notFound } from "./caseRows";
import { appended, listIn, returningRows, rewriteMember } from "./memberSql";
import { entryAt, type ShownEntry } from "./shownEntry";

export const FINDING_CHANGED = "That finding changed meanwhile; look again.";

/** The links' `hypothesis_uid` filled from the hypotheses' uids. */
export function withHypothesisUids(findings: readonly Finding[], hypotheses: readonly Hypothesis[]): Finding[] {
  const uids = new Map(hypotheses.flatMap((h) => (h.uid ? [[h.id, h.uid] as const] : [])));
  return findings.map((f) =>
    f.links
      ? {
          ...f,
          links: f.links.map((l) => {
            const uid = uids.get(l.hypothesis);
            return uid ? { ...l, hypothesis_uid: uid } : l;
          }),
        }
      : f,
  );
}

/** Stores the whole list (the later of two whole writes wins). */
export async function setFindings(id: string, findings: readonly Finding[]): Promise<void> {
  const row = await bridgeDb.selectFrom("investigations").select(["reasoning_chain"]).where("id", "=", id).executeTakeFirst();
  if (!row) throw new Error(notFound(id));
  const { hypotheses } = readHypotheses(row.reasoning_chain, findings);
  await bridgeDb
    .updateTable("investigations")
    .set({ evidence: JSON.stringify(withHypothesisUids(findings, hypotheses)), ...changeStamp() })
    .where("id", "=", id)
    .execute();
}

export type NewFinding = Omit<Finding, "uid" | "by" | "at">;

/** Adds the finding with a new entry stamp; answers the new count. */
export async function appendFinding(id: string, finding: NewFinding, user?: string | null): Promise<number> {
  const entry: Finding = { ...finding, ...entryStamp(user), at: nowIso() };
  const rows = await returningRows(
    bridgeDb
      .updateTable("investigations")
      .set({ evidence: appended(listIn("evidence"), entry), ...changeStamp(user) })
      .where("id", "=", id)
      .returning(sql<number>`json_array_length(evidence)`.as("count")),
  );
  if (rows.length === 0) throw new Error(notFound(id));
  return Number(rows[0]![0]);
}

/**
 * Rewrites the findings through `change`, written only if the stored list is
 * still the one read; otherwise read again and changed again. `change` throws
 * to refuse.
 */
export async function rewriteFindings(id: string, change: (findings: Finding[]) => Finding[]): Promise<Finding[]> {
  return (await rewriteMember(id, "evidence", (stored) => change(readFindings(stored)), { gone: CASE_GONE, changed: FINDING_CHANGED })) as Finding[];
}

/** Replaces the finding's text (with `updated_at`), or deletes it when `text` is null. */
export async function editFinding(id: string, shown: ShownEntry, text: string | null): Promise<void> {
  await rewriteFindings(id, (findings) => {
    const at = entryAt(findings, shown);
    if (at < 0) throw new Error(FINDING_CHANGED);
    if (text === null) return findings.filter((_, i) => i !== at);
    return findings.map((f, i) => (i === at ? { ...f, text, updated_at: nowIso() } : f));
  });
}
