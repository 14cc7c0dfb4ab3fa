// When the engineer opens the thread from a document, the system says back
// what it read since the thread began, what it is least sure of, and which
// missing facts matter most, so the engineer knows where to teach.
import { sql } from "kysely";

import { bridgeDb, parseTimestamp } from "../../../foundation/data";
import { contractGaps, machineContractNodes } from "../../contract";
import { machineScopeKeys } from "../../families";
import { resolveCanonicalKey } from "../canonicalKey";
import { machineDocuments, machineNodes } from "./machinePicture";
import { postThreadMessage } from "./threadMessages";

const LEAST_CONFIDENT = 3;
const CONFIDENCE_BELOW = 0.75;
const GAPS_ASKED = 2;
const THE_BEGINNING = "1970-01-01T00:00:00.000Z";

export interface ReciteBack {
  orgId: string;
  equipmentKey: string;
  sessionId: string;
}

/** The time of the thread's first message, else the start of 1970. */
async function threadStart(sessionId: string): Promise<string> {
  const row = await bridgeDb
    .selectFrom("chat_messages")
    .select("created_at")
    .where("session_id", "=", sessionId)
    .orderBy(sql`julianday(created_at)`)
    .limit(1)
    .executeTakeFirst();
  return row?.created_at || THE_BEGINNING;
}

const after = (since: string) => sql<boolean>`julianday(n.created_at) > julianday(${since})`;

export async function reciteBackText(r: ReciteBack): Promise<string> {
  const key = await resolveCanonicalKey(r.orgId, r.equipmentKey);
  const keys = await machineScopeKeys(r.orgId, key);
  const documents = await machineDocuments(r.orgId, keys);
  if (documents.length === 0) return "";
  const since = await threadStart(r.sessionId);
  const sinceAt = parseTimestamp(since)?.getTime() ?? 0;
  const lines: string[] = [];

  const fresh = documents.filter((d) => (parseTimestamp(d.created_at)?.getTime() ?? 0) > sinceAt);
  if (fresh.length > 0) {
    const row = await machineNodes(r.orgId, keys)
      .where("d.id", "in", fresh.map((d) => d.id))
      .where(after(since))
      .select((eb) => eb.fn.countAll<number>().as("n"))
      .executeTakeFirst();
    const names = fresh.map((d) => d.original_name || d.filename || d.id).join(", ");
    lines.push(`Since we last talked I read ${names} (${Number(row?.n ?? 0)} new knowledge nodes).`);
  }

  const unsure = await machineNodes(r.orgId, keys)
    .where(after(since))
    .where((eb) => eb.or([eb("n.verified_by_user", "is", null), eb("n.verified_by_user", "=", false)]))
    .where("n.confidence", "<", CONFIDENCE_BELOW)
    .select(["n.title", "n.confidence"])
    .orderBy("n.confidence")
    .orderBy("n.title")
    .limit(LEAST_CONFIDENT)
    .execute();
  if (unsure.length > 0) {
    lines.push("My least confident claims right now:");
    for (const n of unsure) lines.push(`- ${n.title ?? ""} (confidence ${Math.round((n.confidence ?? 0) * 100)}%). Tell me if this is off.`);
  }

  if (lines.length > 0) {
    const gaps = contractGaps(await machineContractNodes(r.orgId, key)).slice(0, GAPS_ASKED);
    if (gaps.length > 0) {
      lines.push("If you have a minute, the most load-bearing gaps:");
      for (const g of gaps) lines.push(`- ${g.question}`);
    }
  }
  return lines.join("\n");
}

/** Answers whether a message was posted. */
export async function postReciteBack(r: ReciteBack): Promise<boolean> {
  const text = await reciteBackText(r);
  if (text === "") return false;
  await postThreadMessage(r.sessionId, text);
  return true;
}
