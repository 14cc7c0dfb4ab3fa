// A long session's history shortened before it is sent: above 600,000
// characters only the last 20 messages remain, the older tool messages among
// them cut to 500 characters without their digests, and the conversation
// starts at a user message (chat servers refuse one that starts with the
// assistant).
import type { ChatMessage } from "../turnTypes";

export const COMPRESS_ABOVE_CHARS = 600_000;
export const KEPT_MESSAGES = 20;
const TOOL_MESSAGES_KEPT_WHOLE = 4;
const CUT_TOOL_CHARS = 500;

/** The digest a tool message carries for later turns. */
export function storedDigest(message: ChatMessage): string | null {
  const data = message.toolResults?.[0]?.data as { api_digest?: unknown } | undefined;
  return data && typeof data.api_digest === "string" ? data.api_digest : null;
}

const sizeOf = (messages: readonly ChatMessage[]) =>
  messages.reduce((n, m) => n + m.content.length + (storedDigest(m)?.length ?? 0), 0);

function withoutDigest(message: ChatMessage): ChatMessage {
  const content = message.content.length > CUT_TOOL_CHARS ? `${message.content.slice(0, CUT_TOOL_CHARS)}...` : message.content;
  const toolResults = message.toolResults?.map((r) => {
    if (r.data === null || typeof r.data !== "object" || Array.isArray(r.data)) return r;
    const { api_digest: _dropped, ...rest } = r.data as Record<string, unknown>;
    return { ...r, data: rest };
  });
  return { ...message, content, ...(toolResults ? { toolResults } : {}) };
}

/** Thinking messages dropped; a history over the limit shortened. */
export function compressHistory(history: readonly ChatMessage[]): { messages: ChatMessage[]; compressed: boolean } {
  const messages = history.filter((m) => !m.isThinking);
  if (sizeOf(messages) <= COMPRESS_ABOVE_CHARS) return { messages, compressed: false };
  const kept = messages.slice(-KEPT_MESSAGES);
  const firstUser = kept.findIndex((m) => m.role === "user");
  const fromUser = firstUser < 0 ? kept : kept.slice(firstUser);
  const toolAt = fromUser.flatMap((m, i) => (m.role === "tool_result" ? [i] : []));
  const cut = new Set(toolAt.slice(0, Math.max(0, toolAt.length - TOOL_MESSAGES_KEPT_WHOLE)));
  return { messages: fromUser.map((m, i) => (cut.has(i) ? withoutDigest(m) : m)), compressed: true };
}
