// A user message edited and sent again: it and everything after it go, with
// what was made since its time (drafts, pins, a frame) and the session's
// summary, and the new text is sent in its place.
import { bridgeDb, parseTimestamp, runStatementBatch, statementOf } from "../../../foundation/data";
import { chunks } from "../../../knowledge/text";
import { chatLog } from "../../chat/chatLog";
import { clearFrameSince } from "../../frames";
import { dropPinsSince } from "../../pins";
import { dropDraftsTouchedSince } from "../../writing";
import { attachmentsByMessage } from "../attachments/attachmentRows";
import type { ChatController } from "./ChatController";
import { discardAttachment } from "./attachmentOps";
import { EDIT_FAILED, STILL_FINALIZING } from "./chatTexts";
import { sendMessage } from "./sendMessage";

const STOP_CHECKS = 20;
const IDS_PER_STATEMENT = 500;

export async function editAndResend(c: ChatController, messageId: string, text: string): Promise<void> {
  const at = c.getState().messages.findIndex((m) => m.id === messageId && m.role === "user");
  if (at < 0 || text.trim() === "") return;
  if (!(await c.stopAndWait(STOP_CHECKS))) return c.set({ error: STILL_FINALIZING });

  const { messages, currentSessionId: sessionId, sessionStored } = c.getState();
  const edited = messages[at]!;
  const removed = messages.slice(at).map((m) => m.id);
  const since = edited.timestamp;
  let attachments: { id: string; sessionId: string }[] = [];
  if (sessionStored) {
    try {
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
    } catch (e) {
      chatLog.warn("the message could not be edited", e);
      return c.set({ error: EDIT_FAILED });
    }
  }
  await Promise.all(attachments.map(discardAttachment));
  c.setIfCurrent(sessionId, (s) => ({ messages: s.messages.slice(0, at), latestSummary: null }));
  await sendMessage(c, text);
}
