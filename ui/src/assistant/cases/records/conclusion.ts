// Concluding and reopening a case. The conclusion's calibration record keeps
// the rankings the case went through, scored once the cause is known.
import { sql } from "kysely";

import { bridgeDb, changeStamp, nowIso } from "../../../foundation/data";
import { concludingFields, type ConcludedBy } from "../model/calibration";
import type { Outcome } from "../model/caseTypes";
import { notFound, requireInvestigation } from "./caseRows";
import { objectIn, returningRows } from "./memberSql";

async function conclude(id: string, outcome: Outcome, confirmed: string | null, by: ConcludedBy, text?: string): Promise<void> {
  const c = await requireInvestigation(id);
  const fields = concludingFields(c, outcome, confirmed, by, nowIso());
  await bridgeDb
    .updateTable("investigations")
    .set({
      outcome: fields.outcome,
      status: fields.status,
      concluded_at: fields.concluded_at,
      calibration: JSON.stringify(fields.calibration),
      ...(text !== undefined ? { outcome_notes: text } : {}),
      ...changeStamp(),
    })
    .where("id", "=", id)
    .execute();
}

/** Stores the conclusion text; with an outcome the case is concluded by the assistant. */
export async function setConclusion(id: string, text: string, outcome?: Outcome | null, confirmedHypothesis?: string | null): Promise<void> {
  if (outcome) return conclude(id, outcome, confirmedHypothesis ?? null, "agent", text);
  const rows = await returningRows(
    bridgeDb.updateTable("investigations").set({ outcome_notes: text, ...changeStamp() }).where("id", "=", id).returning("id"),
  );
  if (rows.length === 0) throw new Error(notFound(id));
}

/** The user's resolve on the case page. */
export function setInvestigationOutcome(id: string, outcome: Outcome, confirmedHypothesis?: string | null): Promise<void> {
  return conclude(id, outcome, confirmedHypothesis ?? null, "user");
}

/** Active again: the outcome, the conclusion time and the fix-held answer are dropped. */
export async function reopenInvestigation(id: string): Promise<void> {
  const rows = await returningRows(
    bridgeDb
      .updateTable("investigations")
      .set({
        status: "active",
        outcome: null,
        concluded_at: null,
        header: sql`json_remove(${objectIn("header")}, '$.fix_held', '$.fix_checked_at')`,
        ...changeStamp(),
      })
      .where("id", "=", id)
      .returning("id"),
  );
  if (rows.length === 0) throw new Error(notFound(id));
}
