// A teaching thread is a chat session bound to one machine: finding it in the
// current space, and the assistant's messages the teaching flows post to it.
import { bridgeDb, inChatSpace, newId, nowIso, runStatementBatch, statementOf } from "../../../foundation/data";

/** The most recently updated session of the space bound to the machine, or null. */
export async function findTeachingThread(spaceId: string, equipmentKey: string): Promise<string | null> {
  const row = await bridgeDb
    .selectFrom("chat_sessions")
    .select("id")
    .where((eb) => inChatSpace(eb, spaceId))
    .where("equipment_key", "=", equipmentKey)
    .orderBy("updated_at", "desc")
    .orderBy("created_at", "desc")
    .orderBy("id", "desc")
    .limit(1)
    .executeTakeFirst();
  return row?.id ?? null;
}

/** An assistant message (no cost) and the session's new update time, together. */
export async function postThreadMessage(sessionId: string, content: string): Promise<void> {
  const now = nowIso();
  await runStatementBatch([
    statementOf(bridgeDb.insertInto("chat_messages").values({ id: newId(), session_id: sessionId, role: "assistant", content, cost: 0, created_at: now })),
    statementOf(bridgeDb.updateTable("chat_sessions").set({ updated_at: now }).where("id", "=", sessionId)),
  ]);
}
