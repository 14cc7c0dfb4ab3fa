// Moving between conversations and keeping them: entering a space (the
// remembered session, the offered recap), loading, starting anew, deleting
// and renaming sessions, the model mode, the session list, the context window
// of the route, and the chat's line when a recording settled.
import { newId, nowIso } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell/page/pageEvents";
import { chatLog } from "../../chat/chatLog";
import { turnModel } from "../../chat/rounds/turnModel";
import { sessionAnswering } from "../../chat/turns";
import type { ChatMessage, ModelMode } from "../../chat/turnTypes";
import { attachmentsByMessage } from "../attachments/attachmentRows";
import { readSummary } from "../condense/summaryRows";
import { dismissSessionRecap, generateRecap, offeredRecap } from "../recap/recap";
import { loadSessionMessages, saveMessageToDB } from "../store/messageRows";
import { deleteSessionRow, readSessionInfo, setSessionModelMode, setSessionTitle } from "../store/sessionRows";
import { discardAttachment, discardPendingAttachments } from "./attachmentOps";
import type { ChatController } from "./ChatController";
import { visitState } from "./chatState";
import { DELETE_FAILED, ingestSettledText, PREVIOUS_STILL_STOPPING, RENAME_FAILED, STILL_STOPPING } from "./chatTexts";
import { markUnanswered } from "./questionFailures";
import { rememberedSession } from "./rememberedSessions";

const STOP_CHECKS = 40;

/** Shows the session: its messages with their attachments, its mode, machine and summary; a session not stored yet shows empty. */
async function openSession(c: ChatController, sessionId: string): Promise<void> {
  const info = await readSessionInfo(sessionId);
  if (!info) {
    c.set(visitState(sessionId));
    return;
  }
  const [messages, attachments, summary] = await Promise.all([loadSessionMessages(sessionId), attachmentsByMessage(sessionId), readSummary(sessionId)]);
  const read: ChatMessage[] = messages.map(({ model: _model, ...m }) => {
    const own = m.role === "user" ? attachments.get(m.id) : undefined;
    return own ? { ...m, attachments: own } : m;
  });
  const shown = markUnanswered(read, sessionAnswering(sessionId));
  c.set({
    ...visitState(sessionId),
    messages: shown,
    sessionStored: true,
    titleSet: info.title !== null,
    modelMode: info.modelMode,
    equipmentKey: info.equipmentKey,
    latestSummary: summary,
  });
}

/** Leaving a stored session this visit added to writes its recap in the background. */
function leaveSession(c: ChatController): void {
  const { sessionStored, addedThisVisit, currentSessionId } = c.getState();
  if (sessionStored && addedThisVisit) void generateRecap(currentSessionId);
}

/** The view's space, so that a switch of space is noticed. */
const viewSpaces = new WeakMap<ChatController, string>();

/** On mount and after a switch of space: the remembered conversation of the space, and the recap on offer there. */
export async function enterSpace(c: ChatController): Promise<void> {
  const { userId, spaceId } = c.who();
  if (!userId || !spaceId) return;
  const before = viewSpaces.get(c);
  viewSpaces.set(c, spaceId);
  const remembered = rememberedSession(userId, spaceId);
  try {
    if (remembered && (before !== spaceId || c.getState().messages.length === 0)) await openSession(c, remembered);
    else if (before !== undefined && before !== spaceId) c.set(visitState(newId()));
  } catch (e) {
    chatLog.warn("the remembered chat could not be opened", e);
  }
  try {
    c.set({ sessionRecap: await offeredRecap(spaceId) });
  } catch (e) {
    chatLog.warn("the recap could not be read", e);
  }
}

export async function loadSession(c: ChatController, sessionId: string): Promise<void> {
  if (!(await c.stopAndWait(STOP_CHECKS))) return c.set({ error: STILL_STOPPING });
  leaveSession(c);
  await discardPendingAttachments(c);
  try {
    await openSession(c, sessionId);
    c.remember(sessionId);
  } catch (e) {
    c.set({ error: errorText(e) });
  }
}

export async function clearChat(c: ChatController): Promise<void> {
  if (!(await c.stopAndWait(STOP_CHECKS))) return c.set({ error: PREVIOUS_STILL_STOPPING });
  leaveSession(c);
  await discardPendingAttachments(c);
  const sessionId = newId();
  c.set(visitState(sessionId));
  c.remember(sessionId);
}

export async function deleteSession(c: ChatController, sessionId: string): Promise<void> {
  const current = c.isCurrent(sessionId);
  if (current && !(await c.stopAndWait(STOP_CHECKS))) return c.set({ error: STILL_STOPPING });
  const pending = current ? c.getState().pendingAttachments : [];
  try {
    await deleteSessionRow(sessionId);
  } catch (e) {
    return c.set({ error: errorText(e).trim() || DELETE_FAILED });
  }
  await Promise.all(pending.map(discardAttachment));
  c.set((s) => ({
    sessions: s.sessions.filter((entry) => entry.id !== sessionId),
    sessionRecap: s.sessionRecap?.sessionId === sessionId ? null : s.sessionRecap,
  }));
  if (current) {
    const fresh = newId();
    c.set(visitState(fresh));
    c.remember(fresh);
  }
}

export async function renameSession(c: ChatController, sessionId: string, title: string): Promise<void> {
  const name = title.trim();
  if (name === "") return;
  try {
    await setSessionTitle(sessionId, name);
  } catch {
    return c.set({ error: RENAME_FAILED });
  }
  c.set((s) => ({ sessions: s.sessions.map((entry) => (entry.id === sessionId ? { ...entry, title: name } : entry)) }));
  c.setIfCurrent(sessionId, { titleSet: true });
}

export async function setModelMode(c: ChatController, mode: ModelMode): Promise<void> {
  const { sessionStored, currentSessionId } = c.getState();
  c.set({ modelMode: mode });
  if (sessionStored) await setSessionModelMode(currentSessionId, mode).catch((e) => chatLog.warn("the model mode could not be stored", e));
}

export async function toggleHistory(c: ChatController): Promise<void> {
  const open = !c.getState().showHistory;
  c.set({ showHistory: open });
  if (open) await c.refreshSessionsIfShown();
}

export async function dismissRecap(c: ChatController): Promise<void> {
  const recap = c.getState().sessionRecap;
  if (!recap) return;
  c.set({ sessionRecap: null });
  await dismissSessionRecap(recap.sessionId).catch((e) => chatLog.warn("the recap could not be dismissed", e));
}

/** The window of the route in use; the fullness is rescaled to it. */
export async function refreshContextWindow(c: ChatController): Promise<void> {
  const window = (await turnModel()).contextWindow;
  c.set((s) => ({
    contextWindow: window,
    contextFullness: s.contextWindow > 0 && window > 0 ? (s.contextFullness * s.contextWindow) / window : s.contextFullness,
  }));
}

const settledKeys = new Set<string>();

/** Once per recording: the workspace is told, and the chat says how the recording ended. */
export async function notifyIngestSettled(
  c: ChatController,
  key: string,
  settled: { title: string; failed: boolean; nodes: number; links: number },
): Promise<void> {
  if (settledKeys.has(key)) return;
  settledKeys.add(key);
  sendPageEvent(PAGE_EVENTS.workspaceChanged);
  const { currentSessionId, sessionStored } = c.getState();
  const message: ChatMessage = { id: newId(), role: "assistant", content: ingestSettledText(settled), timestamp: nowIso() };
  c.showMessages(currentSessionId, message);
  if (sessionStored) await saveMessageToDB(currentSessionId, message).catch(() => undefined);
}

/** Forgets which recordings were announced (tests). */
export function forgetSettledRecordings(): void {
  settledKeys.clear();
}
