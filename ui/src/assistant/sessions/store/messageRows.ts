// A conversation's messages in `chat_messages`: saved as they are shown, with
// tool answers kept in their compact form, and read back in their order. A
// card still waiting for approval is stored as proposed and not run: after a
// reload it can no longer be run.
import { sql } from "kysely";

import { bridgeDb, nowIso, parseTimestamp } from "../../../foundation/data";
import { chatLog } from "../../chat/chatLog";
import type { ChatMessage, ChatRole } from "../../chat/turnTypes";
import { compactToolResult } from "../../tools";
import type { ToolCall, ToolResult } from "../../tools/types";

export const NOT_CONFIRMED_SUFFIX = " was proposed but not confirmed";
export const EXPIRED_CARD_ERROR = "awaiting confirmation (not run; expired on reload)";
export const OWN_MODEL_PREFIX = "own-model";

/** What the last message of a turn carries besides its text. */
export interface MessageCosts {
  cost?: number;
  inputTokens?: number;
  outputTokens?: number;
  cacheReadTokens?: number;
  cacheCreationTokens?: number;
  /** The model id that answered, or "own-model" on the user's own route. */
  model?: string | null;
}

/** The content and results a message is stored with. */
export function storedForm(message: ChatMessage): { content: string; toolResults: ToolResult[] | null } {
  if (message.pendingConfirmation) {
    const toolName = message.pendingConfirmation.toolName;
    const content = message.content.replace(/(?:\s*·)?\s+done$/i, "") + NOT_CONFIRMED_SUFFIX;
    return { content, toolResults: [{ toolName, success: false, error: EXPIRED_CARD_ERROR }] };
  }
  return { content: message.content, toolResults: message.toolResults?.map(compactToolResult) ?? null };
}

const jsonOrNull = (value: unknown): string | null => (value === undefined || value === null ? null : JSON.stringify(value));

const costColumns = (costs: MessageCosts) => ({
  cost: costs.cost ?? 0,
  input_tokens: costs.inputTokens ?? null,
  output_tokens: costs.outputTokens ?? null,
  cache_read_tokens: costs.cacheReadTokens ?? null,
  cache_creation_tokens: costs.cacheCreationTokens ?? null,
  model: costs.model ?? null,
});

function rowOf(sessionId: string, message: ChatMessage, costs: MessageCosts = {}) {
  const { content, toolResults } = storedForm(message);
  return {
    id: message.id,
    session_id: sessionId,
    role: message.role,
    content,
    tool_calls: message.toolCalls ?? null,
    tool_results: jsonOrNull(toolResults),
    citations: message.citations ?? null,
    ...costColumns(costs),
    created_at: message.timestamp || nowIso(),
  };
}

/** Inserts the message; one already stored under its id is left as it is. Any other failure is logged and raised. */
export async function saveMessageToDB(sessionId: string, message: ChatMessage, costs: MessageCosts = {}): Promise<void> {
  try {
    await bridgeDb
      .insertInto("chat_messages")
      .values(rowOf(sessionId, message, costs))
      .onConflict((oc) => oc.column("id").doNothing())
      .execute();
  } catch (e) {
    chatLog.error(`the message ${message.id} could not be saved`, e);
    throw e;
  }
}

/** Stores the message's content and results under its id, inserting it when it is not stored yet. */
export async function updateMessageInDB(sessionId: string, message: ChatMessage): Promise<void> {
  const row = rowOf(sessionId, message);
  await bridgeDb
    .insertInto("chat_messages")
    .values(row)
    .onConflict((oc) => oc.column("id").doUpdateSet({ content: row.content, tool_results: row.tool_results }))
    .execute();
}

/** "Your own model", with the model's name when the id carries one; nothing for a hosted model. */
export function servedByOf(model: string | null | undefined): string | undefined {
  if (!model || !(model === OWN_MODEL_PREFIX || model.startsWith(`${OWN_MODEL_PREFIX}:`))) return undefined;
  const name = model.slice(OWN_MODEL_PREFIX.length + 1).trim();
  return name ? `Your own model, ${name}` : "Your own model";
}

const ROLES: readonly ChatRole[] = ["user", "assistant", "tool_result"];

function parsedList<T>(text: unknown): T[] | undefined {
  if (Array.isArray(text)) return text as T[];
  if (typeof text !== "string" || text === "") return undefined;
  try {
    const value = JSON.parse(text);
    return Array.isArray(value) ? (value as T[]) : undefined;
  } catch {
    return undefined;
  }
}

export interface StoredMessage extends ChatMessage {
  /** The model id stored with it. */
  model: string | null;
}

/** The session's messages in the order they were written. */
export async function loadSessionMessages(sessionId: string): Promise<StoredMessage[]> {
  const rows = await bridgeDb
    .selectFrom("chat_messages")
    .select(["id", "role", "content", "tool_calls", "tool_results", "citations", "model", "created_at"])
    .where("session_id", "=", sessionId)
    .orderBy("created_at")
    .orderBy(sql`rowid`)
    .execute();
  return rows.map((row) => {
    const role = ROLES.includes(row.role as ChatRole) ? (row.role as ChatRole) : "assistant";
    const toolCalls = parsedList<ToolCall>(row.tool_calls);
    const toolResults = parsedList<ToolResult>(row.tool_results);
    const citations = parsedList<unknown>(row.citations);
    const servedBy = role === "assistant" ? servedByOf(row.model) : undefined;
    return {
      id: row.id,
      role,
      content: row.content ?? "",
      timestamp: parseTimestamp(row.created_at)?.toISOString() ?? row.created_at,
      model: row.model ?? null,
      ...(toolCalls ? { toolCalls } : {}),
      ...(toolResults ? { toolResults } : {}),
      ...(citations ? { citations } : {}),
      ...(servedBy ? { servedBy } : {}),
    };
  });
}

/** The turn's cost, tokens and model put on an answer stored before the turn ended. */
export async function updateMessageCosts(messageId: string, costs: MessageCosts): Promise<void> {
  await bridgeDb.updateTable("chat_messages").set(costColumns(costs)).where("id", "=", messageId).execute();
}
