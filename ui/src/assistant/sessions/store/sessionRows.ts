// The `chat_sessions` rows behind the conversations: made at the first
// message or attachment in the space's columns, titled, costed, listed and
// removed. `tool_calls` is written 0 and stays so: the count is the visit's.
import { sql } from "kysely";

import { bridgeDb, chatSpaceColumns, inChatSpace, nowIso } from "../../../foundation/data";
import type { ModelMode } from "../../chat/turnTypes";
import type { SessionListEntry } from "../types";

export const SESSION_LIST_LIMIT = 50;
const MODES: readonly ModelMode[] = ["quick", "standard", "deep"];

/** A stored mode, with any other value read as "standard". */
export const modelModeOf = (value: unknown): ModelMode => (MODES.includes(value as ModelMode) ? (value as ModelMode) : "standard");

export interface NewSession {
  id: string;
  userId: string;
  spaceId: string;
  title: string | null;
  modelMode: ModelMode;
}

export async function insertSession(s: NewSession): Promise<void> {
  const now = nowIso();
  await bridgeDb
    .insertInto("chat_sessions")
    .values({
      id: s.id,
      user_id: s.userId,
      ...chatSpaceColumns(s.spaceId),
      title: s.title,
      total_cost: 0,
      tool_calls: 0,
      model_mode: s.modelMode,
      created_at: now,
      updated_at: now,
    })
    .execute();
}

export async function setSessionTitle(id: string, title: string): Promise<void> {
  await bridgeDb.updateTable("chat_sessions").set({ title, updated_at: nowIso() }).where("id", "=", id).execute();
}

export async function setSessionModelMode(id: string, mode: ModelMode): Promise<void> {
  await bridgeDb.updateTable("chat_sessions").set({ model_mode: mode }).where("id", "=", id).execute();
}

/** The session was written to now (the recap offers the most recently updated one). */
export async function touchSession(id: string): Promise<void> {
  await bridgeDb.updateTable("chat_sessions").set({ updated_at: nowIso() }).where("id", "=", id).execute();
}

/** Adds a turn's cost to the session's total in the one statement, so two turns never lose one. */
export async function addSessionCost(id: string, cost: number): Promise<void> {
  await bridgeDb
    .updateTable("chat_sessions")
    .set({ total_cost: sql<number>`total_cost + ${cost}`, updated_at: nowIso() })
    .where("id", "=", id)
    .execute();
}

export interface SessionInfo {
  title: string | null;
  modelMode: ModelMode;
  equipmentKey: string | null;
}

export async function readSessionInfo(id: string): Promise<SessionInfo | null> {
  const row = await bridgeDb
    .selectFrom("chat_sessions")
    .select(["title", "model_mode", "equipment_key"])
    .where("id", "=", id)
    .executeTakeFirst();
  if (!row) return null;
  return { title: row.title ?? null, modelMode: modelModeOf(row.model_mode), equipmentKey: row.equipment_key || null };
}

/** The space's sessions, newest first. */
export async function listSessions(spaceId: string, limit = SESSION_LIST_LIMIT): Promise<SessionListEntry[]> {
  const rows = await bridgeDb
    .selectFrom("chat_sessions")
    .select(["id", "title", "created_at", "total_cost"])
    .where((eb) => inChatSpace(eb, spaceId))
    .orderBy("created_at", "desc")
    .orderBy(sql`rowid`, "desc")
    .limit(limit)
    .execute();
  return rows.map((r) => ({ id: r.id, title: r.title ?? null, createdAt: r.created_at, totalCost: Number(r.total_cost) || 0 }));
}

/** Removes the session; its messages, summary and attachment rows go with it. */
export async function deleteSessionRow(id: string): Promise<void> {
  await bridgeDb.deleteFrom("chat_sessions").where("id", "=", id).execute();
}
