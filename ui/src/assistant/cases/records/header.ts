// Writing a case's header: the merge of sent fields (the header form and
// set_case_header), and the user's answer whether a confirmed fix held.
import { sql } from "kysely";

import { bridgeDb, changeStamp, entryStamp, nowIso, parseTimestamp } from "../../../foundation/data";
import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell/page/pageEvents";
import { wholeDaysBetween } from "../model/calibration";
import type { CaseHeader, Finding, FixHeld } from "../model/caseTypes";
import { mergeHeaderFields, readHeader, sentMachine } from "../model/header";
import { notFound } from "./caseRows";
import { appended, listIn, objectIn, returningRows } from "./memberSql";
import { resolveMachineKey } from "./machineKey";

/** Stores the header and tells the window (its prompt caches hold the old one). */
export async function setHeader(id: string, header: CaseHeader): Promise<void> {
  const rows = await returningRows(
    bridgeDb.updateTable("investigations").set({ header, ...changeStamp() }).where("id", "=", id).returning("id"),
  );
  if (rows.length === 0) throw new Error(notFound(id));
  sendPageEvent(PAGE_EVENTS.caseHeaderChanged);
}

export type HeaderPatch = { error: string } | { note: string | null };

/** What a patch says about the machine it was given. */
function machineNote(match: string, key: string, text: string): string | null {
  if (match === "near") return `Machine saved as ${key}, the registered machine whose name contains "${text}".`;
  if (match === "unknown") return `Saved as written: no registered machine is called "${text}".`;
  return null;
}

/** Merges the fields into the case's header: an error text, or the note about the machine. */
export async function patchHeader(id: string, space: string, fields: Readonly<Record<string, unknown>>): Promise<HeaderPatch> {
  const row = await bridgeDb.selectFrom("investigations").select(["header"]).where("id", "=", id).executeTakeFirst();
  if (!row) return { error: notFound(id) };
  const header = readHeader(row.header);
  const checked = mergeHeaderFields(header, fields);
  if (!checked.ok) return { error: checked.error };
  const machine = sentMachine(fields);
  let note: string | null = null;
  let key: string | undefined;
  if (machine !== null) {
    const resolved = await resolveMachineKey(space, machine);
    key = resolved.key;
    note = machineNote(resolved.match, resolved.key, machine);
  }
  const merged = mergeHeaderFields(header, fields, key);
  if (!merged.ok) return { error: merged.error };
  await setHeader(id, merged.header);
  return { note };
}

const FIX_HELD_WORDS: Readonly<Record<FixHeld, string>> = { yes: "it held", partly: "it held partly", no: "it did not hold" };

/** The follow-up finding of an answer. */
export function followUpText(answer: FixHeld, concludedAt: string | null, now: Date): string {
  const concluded = parseTimestamp(concludedAt);
  const when = concluded ? ` ${wholeDaysBetween(concluded, now)} days after the fix` : "";
  return `Follow-up${when}: ${FIX_HELD_WORDS[answer]}`;
}

/**
 * Stores whether the fix held, with the time, and adds the follow-up finding,
 * in one statement.
 */
export async function recordFixHeld(id: string, answer: FixHeld, user?: string | null): Promise<void> {
  const row = await bridgeDb.selectFrom("investigations").select(["concluded_at"]).where("id", "=", id).executeTakeFirst();
  if (!row) throw new Error(notFound(id));
  const now = nowIso();
  const finding: Finding = { text: followUpText(answer, row.concluded_at, new Date(now)), citation: "user reported", ...entryStamp(user), at: now };
  const rows = await returningRows(
    bridgeDb
      .updateTable("investigations")
      .set({
        header: sql`json_set(${objectIn("header")}, '$.fix_held', ${answer}, '$.fix_checked_at', ${now})`,
        evidence: appended(listIn("evidence"), finding),
        ...changeStamp(user),
      })
      .where("id", "=", id)
      .returning("id"),
  );
  if (rows.length === 0) throw new Error(notFound(id));
  sendPageEvent(PAGE_EVENTS.caseHeaderChanged);
}
