// The mechanism map of a case: the candidate mechanisms mapped before broad
// retrieval, and the stale reason a new symptom sets on it.
import { sql } from "kysely";

import { bridgeDb, changeStamp, nowIso } from "../../../foundation/data";
import { cut } from "../../../knowledge/text";
import type { Mechanism, MechanismMap } from "../model/caseTypes";
import { isMapped, readMechanismMap } from "../model/readMembers";
import { objectIn } from "./memberSql";

export const STALE_REASON_LIMIT = 200;

/** A new map of the mechanisms, mapped now and not stale. */
export async function setMechanismMap(id: string, mechanisms: readonly Mechanism[]): Promise<MechanismMap> {
  const map: MechanismMap = { mechanisms: [...mechanisms], mapped_at: nowIso() };
  await bridgeDb
    .updateTable("investigations")
    .set({ mechanism_map: map, ...changeStamp() })
    .where("id", "=", id)
    .execute();
  return map;
}

export async function getMechanismMap(id: string): Promise<MechanismMap | null> {
  const row = await bridgeDb.selectFrom("investigations").select(["mechanism_map"]).where("id", "=", id).executeTakeFirst();
  return row ? readMechanismMap(row.mechanism_map) : null;
}

export async function isMechanismMapped(id: string): Promise<boolean> {
  return isMapped(await getMechanismMap(id));
}

/** Sets the stale reason of the stored map; a case without a map has nothing to mark. */
export async function markMechanismMapStale(id: string, reason: string): Promise<void> {
  await bridgeDb
    .updateTable("investigations")
    .set({ mechanism_map: sql`json_set(${objectIn("mechanism_map")}, '$.stale_reason', ${cut(reason, STALE_REASON_LIMIT)})`, ...changeStamp() })
    .where("id", "=", id)
    .where(sql<boolean>`json_valid(mechanism_map) AND json_type(mechanism_map) = 'object'`)
    .execute();
}
