// A conversation's pinned results: settled tables, equations and values kept
// word for word in the chat session's `pinned_results`, which every turn of
// that conversation carries. Writes tell the chat's pin list by window event.
import { bridgeDb, nowIso, parseTimestamp, rawQuery } from "../../foundation/data";
import { PAGE_EVENTS, sendPageEvent } from "../../foundation/shell/page/pageEvents";

export interface Pin {
  id: string;
  title: string;
  content: string;
  pinned_at: string;
}

const isPin = (v: unknown): v is Pin => {
  const p = v as Partial<Pin> | null;
  return p !== null && typeof p === "object" && typeof p.title === "string" && typeof p.content === "string";
};

/** The session's pins in their order; entries without a text title and content are dropped. */
export async function listPins(sessionId: string): Promise<Pin[]> {
  const row = await bridgeDb
    .selectFrom("chat_sessions")
    .select("pinned_results")
    .where("id", "=", sessionId)
    .executeTakeFirst();
  const stored = Array.isArray(row?.pinned_results) ? row.pinned_results : [];
  return stored.filter(isPin).map((p) => ({
    id: typeof p.id === "string" ? p.id : "",
    title: p.title,
    content: p.content,
    pinned_at: typeof p.pinned_at === "string" ? p.pinned_at : "",
  }));
}

/**
 * Stores the pins; false when the session row does not exist yet (a
 * conversation is stored with its first answer), which the RETURNING tells:
 * the bridge answers no rows for a plain write.
 */
export async function savePins(sessionId: string, pins: readonly Pin[]): Promise<boolean> {
  const rows = await rawQuery("UPDATE chat_sessions SET pinned_results = ?, updated_at = ? WHERE id = ? RETURNING id", [
    JSON.stringify(pins),
    nowIso(),
    sessionId,
  ]);
  if (rows.length === 0) return false;
  sendPageEvent(PAGE_EVENTS.pinsChanged, { sessionId });
  return true;
}

/**
 * Keeps only the pins pinned before `time` (a message edited and sent again
 * takes back what was pinned since); a pin whose time does not read is kept.
 * Answers how many were dropped.
 */
export async function dropPinsSince(sessionId: string, time: string | number | Date): Promise<number> {
  const limit = time instanceof Date ? time.getTime() : typeof time === "number" ? time : (parseTimestamp(time)?.getTime() ?? NaN);
  if (Number.isNaN(limit)) return 0;
  const pins = await listPins(sessionId);
  const kept = pins.filter((p) => {
    const at = parseTimestamp(p.pinned_at);
    return at === null || at.getTime() < limit;
  });
  if (kept.length === pins.length) return 0;
  await savePins(sessionId, kept);
  return pins.length - kept.length;
}
