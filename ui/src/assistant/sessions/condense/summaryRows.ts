// A session's stored summary, and the history a turn is given with it: the
// summary as a first user message, then only the messages after its point.
import { bridgeDb, nowIso, runStatementBatch, statementOf } from "../../../foundation/data";
import type { ChatMessage } from "../../chat/turnTypes";
import type { SessionSummary } from "../types";

export async function readSummary(sessionId: string): Promise<SessionSummary | null> {
  const row = await bridgeDb
    .selectFrom("chat_session_summaries")
    .select(["up_to_message_id", "summary_text"])
    .where("session_id", "=", sessionId)
    .executeTakeFirst();
  return row?.up_to_message_id ? { upToMessageId: row.up_to_message_id, text: row.summary_text ?? "" } : null;
}

/**
 * Replaces the session's summary. The delete and the insert go as one
 * transaction: an insert that failed alone would leave the session without
 * any summary, and its next turn would send the whole history.
 */
export async function replaceSummary(sessionId: string, summary: SessionSummary): Promise<void> {
  await runStatementBatch([
    statementOf(bridgeDb.deleteFrom("chat_session_summaries").where("session_id", "=", sessionId)),
    statementOf(
      bridgeDb.insertInto("chat_session_summaries").values({
        session_id: sessionId,
        up_to_message_id: summary.upToMessageId,
        summary_text: summary.text,
        generated_at: nowIso(),
      }),
    ),
  ]);
}

export const summaryMessageContent = (text: string): string => `[Earlier in this conversation: ${text}]`;

/** The messages as a turn receives them: after the summary's point, led by the summary; all of them when its point is not among them. */
export function historyWithSummary(messages: readonly ChatMessage[], summary: SessionSummary | null): ChatMessage[] {
  if (!summary) return [...messages];
  const at = messages.findIndex((m) => m.id === summary.upToMessageId);
  if (at < 0) return [...messages];
  const lead: ChatMessage = {
    id: `summary-${summary.upToMessageId}`,
    role: "user",
    content: summaryMessageContent(summary.text),
    timestamp: messages[at]!.timestamp,
  };
  return [lead, ...messages.slice(at + 1)];
}
