// The one-line recap of a session, written when the user leaves it, and the
// recap offered when the chat opens: the space's most recently updated
// conversation (teaching threads aside), updated within 7 days and not dismissed.
import { sql } from "kysely";

import { bridgeDb, inChatSpace, nowIso, parseTimestamp } from "../../../foundation/data";
import { cut } from "../../../knowledge/text";
import { completeText, modelProviderFor } from "../../../model";
import { chatLog } from "../../chat/chatLog";
import { loadSessionMessages, OWN_MODEL_PREFIX, type StoredMessage } from "../store/messageRows";
import type { SessionRecap } from "../types";

export const RECAP_SYSTEM =
  'You are summarizing a chat between an engineer and a semiconductor-equipment AI assistant. Produce a SINGLE LINE recap, ≤ 140 characters, in the form "<verb> <topic> → <outcome>". Examples: "Investigated CMP polish failure on Tool 7 → wrote troubleshooting/cmp-tool7.md", "Searched for EUV resist dose specs → no clear answer found". No preamble, no quotes, no period at the end.';
const RECAP_MESSAGES = 30;
const MESSAGE_MAX = 800;
const RECAP_MAX = 200;
const HOSTED_TOKENS = 200;
const OWN_TOKENS = 512;
export const RECAP_DAYS = 7;
const DAY_MS = 24 * 60 * 60 * 1000;

/** The newest 30 messages, oldest first, each as its role in brackets and its text cut to 800. */
export function recapRequestText(messages: readonly { role: string; content: string }[]): string {
  return messages
    .slice(-RECAP_MESSAGES)
    .map((m) => `[${m.role}] ${cut(m.content, MESSAGE_MAX)}`)
    .join("\n\n");
}

/** Trimmed, one quote taken from each end, cut to 200. */
export function cleanRecap(answer: string): string {
  const text = answer.trim().replace(/^["'“”‘’]/, "").replace(/["'“”‘’]$/, "");
  return cut(text.trim(), RECAP_MAX);
}

const spokeToOwnModel = (messages: readonly StoredMessage[]) => messages.some((m) => m.model?.startsWith(OWN_MODEL_PREFIX));

/** Writes the session's recap; a session of fewer than 2 messages gets none. Failures are logged. */
export async function generateRecap(sessionId: string): Promise<string | null> {
  try {
    const messages = await loadSessionMessages(sessionId);
    if (messages.length < 2) return null;
    const route = spokeToOwnModel(messages) ? "own_server" : "zelt_cloud";
    const answer = await completeText(modelProviderFor(route), {
      purpose: "recap",
      system: RECAP_SYSTEM,
      user: recapRequestText(messages),
      maxTokens: route === "own_server" ? OWN_TOKENS : HOSTED_TOKENS,
    });
    const recap = cleanRecap(answer);
    if (recap === "") return null;
    await bridgeDb.updateTable("chat_sessions").set({ recap }).where("id", "=", sessionId).execute();
    return recap;
  } catch (e) {
    chatLog.warn(`the recap of ${sessionId} could not be written`, e);
    return null;
  }
}

/** The recap to offer in the space now, or null. */
export async function offeredRecap(spaceId: string, now = Date.now()): Promise<SessionRecap | null> {
  const row = await bridgeDb
    .selectFrom("chat_sessions")
    .select(["id", "recap", "recap_dismissed_at", "updated_at"])
    .where((eb) => inChatSpace(eb, spaceId))
    .where((eb) => eb.or([eb("equipment_key", "is", null), eb("equipment_key", "=", "")]))
    // Both stored forms of a time read alike in julianday.
    .orderBy(sql`julianday(updated_at)`, "desc")
    .limit(1)
    .executeTakeFirst();
  if (!row || !row.recap?.trim() || row.recap_dismissed_at) return null;
  const updated = parseTimestamp(row.updated_at);
  if (!updated || now - updated.getTime() > RECAP_DAYS * DAY_MS) return null;
  return { sessionId: row.id, text: row.recap, updatedAt: updated.toISOString() };
}

export async function dismissSessionRecap(sessionId: string): Promise<void> {
  await bridgeDb.updateTable("chat_sessions").set({ recap_dismissed_at: nowIso() }).where("id", "=", sessionId).execute();
}
