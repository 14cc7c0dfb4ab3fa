// The rows the message list shows: each message that has something to show,
// and the divider after the message up to which the session was condensed.
import type { ChatMessage } from "../../../assistant/chat";

export type ChatRow = { kind: "message"; key: string; message: ChatMessage } | { kind: "condensed"; key: string };

/** An answer bubble still waiting for its first text shows nothing. */
const shows = (m: ChatMessage): boolean => m.role !== "assistant" || m.content.trim() !== "" || (m.citations?.length ?? 0) > 0;

export function chatRows(messages: readonly ChatMessage[], condensedUpTo: string | null | undefined): ChatRow[] {
  const rows: ChatRow[] = [];
  for (const message of messages) {
    if (shows(message)) rows.push({ kind: "message", key: message.id, message });
    if (condensedUpTo && message.id === condensedUpTo) rows.push({ kind: "condensed", key: `condensed-${message.id}` });
  }
  return rows;
}

/** Whether the assistant works without anything to show for it yet. */
export function workingUnseen(messages: readonly ChatMessage[]): boolean {
  for (let i = messages.length - 1; i >= 0; i--) {
    const m = messages[i]!;
    if (m.role === "user") return true;
    if (m.role === "tool_result") return !m.isInProgress && !m.pendingConfirmation;
    if (m.isThinking) continue;
    if (m.content.trim() !== "") return false;
  }
  return true;
}
