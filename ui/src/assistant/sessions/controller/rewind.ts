// Taking a conversation back to an earlier point: the messages from there on
// go, with what the conversation made since a time (drafts, pins, a frame)
// and the session's summary. Editing a question and asking one again both
// start from such a point.
import { bridgeDb, parseTimestamp, runStatementBatch, statementOf } from "../../../foundation/data";
import { chunks } from "../../../knowledge/text";
import { clearFrameSince } from "../../frames";
import { dropPinsSince } from "../../pins";
import { dropDraftsTouchedSince } from "../../writing";
import { attachmentsByMessage } from "../attachments/attachmentRows";
import type { ChatController } from "./ChatController";
import { discardAttachment } from "./attachmentOps";

const IDS_PER_STATEMENT = 500;

/**
 * Removes the shown messages from index `at` on, in storage and in the view,
 * and what was made since `since`. Throws when storage refused; then nothing
 * in the view changed.
 */
export async function rewindConversation(c: ChatController, at: number, since: string): Promise<void> {
  const { messages, currentSessionId: sessionId, sessionStored } = c.getState();
  const removed = messages.slice(at).map((m) => m.id);
  let attachments: { id: string; sessionId: string }[] = [];
  if (sessionStored) {
    const byMessage = await attachmentsByMessage(sessionId);
    attachments = removed.flatMap((id) => byMessage.get(id) ?? []);
    await runStatementBatch([
      statementOf(bridgeDb.deleteFrom("chat_session_summaries").where("session_id", "=", sessionId)),
      ...chunks(removed, IDS_PER_STATEMENT).map((ids) =>
        statementOf(bridgeDb.deleteFrom("chat_messages").where("session_id", "=", sessionId).where("id", "in", ids)),
      ),
    ]);
    dropDraftsTouchedSince(c.who().spaceId, sessionId, parseTimestamp(since)?.getTime() ?? Date.now());
    await dropPinsSince(sessionId, since);
    await clearFrameSince(sessionId, since);
  }
  await Promise.all(attachments.map(discardAttachment));
  c.setIfCurrent(sessionId, (s) => ({ messages: s.messages.slice(0, at), latestSummary: null }));
}
