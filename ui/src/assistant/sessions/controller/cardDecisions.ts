// The user's decision on an approval card. Confirmed, the call runs, its
// answer is shown and stored, the actions deferred behind it are superseded
// and the conversation goes on with a system note of the outcome. Cancelled,
// the card and the actions deferred after it end, and a short answer says so.
import { newId, nowIso } from "../../../foundation/data";
import { pythonCancel } from "../../../foundation/native";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell/page/pageEvents";
import { currentProviderKind } from "../../../model";
import { chatLog } from "../../chat/chatLog";
import { addRunningTurn } from "../../chat/turns";
import type { ChatMessage } from "../../chat/turnTypes";
import { DEFERRED_WRITE_TEXT, executeConfirmedToolCall, toolRunningLine, toolStatusLine } from "../../tools";
import { toolFailure } from "../../tools/results";
import type { ToolCall, ToolContext } from "../../tools/types";
import { dropDraftOfCancelledCard } from "../../writing";
import {
  ACTION_CANCELLED,
  approvalFollowUpNote,
  cancelReply,
  CANCELLED_WITH_DECLINED,
  isDraftCard,
  SUPERSEDED_ERROR,
} from "../approvals/approvalTexts";
import { rememberAllowance } from "../approvals/preApproval";
import { saveMessageToDB, updateMessageInDB } from "../store/messageRows";
import type { ChatController } from "./ChatController";
import { TOOL_FAILED } from "./chatTexts";
import { runTurn } from "./sendMessage";

/** The call the card stands for, with its whole arguments (the message keeps them shortened). */
function cardCall(card: ChatMessage, fallback?: ToolCall): ToolCall | null {
  const confirmation = card.pendingConfirmation?.confirmation;
  const name = confirmation?.action || card.pendingConfirmation?.toolName || fallback?.name;
  if (!name) return null;
  return { name, arguments: confirmation?.fields ?? fallback?.arguments ?? {} };
}

/** A tool message still waiting behind an earlier write of its round. */
const isDeferred = (m: ChatMessage): boolean =>
  m.role === "tool_result" &&
  !m.pendingConfirmation &&
  (m.content.endsWith(DEFERRED_WRITE_TEXT) || (m.toolResults ?? []).some((r) => r.error?.endsWith(DEFERRED_WRITE_TEXT)));

function endedWith(m: ChatMessage, error: string): ChatMessage {
  const name = m.toolResults?.[0]?.toolName ?? m.toolCalls?.[0]?.name ?? "tool";
  const { pendingConfirmation: _card, isInProgress: _running, isQueued: _queued, ...rest } = m;
  return { ...rest, content: toolStatusLine(name, false, error), toolResults: [toolFailure(name, error)] };
}

const storeQuietly = (sessionId: string, messages: readonly ChatMessage[]) =>
  Promise.all(messages.map((m) => updateMessageInDB(sessionId, m).catch((e) => chatLog.warn(`the message ${m.id} could not be updated`, e))));

export async function confirmTool(c: ChatController, messageId: string, toolCall?: ToolCall, options: { allow?: boolean } = {}): Promise<void> {
  if (c.busy) return;
  const state = c.getState();
  const card = state.messages.find((m) => m.id === messageId && m.pendingConfirmation);
  const call = card ? cardCall(card, toolCall) : null;
  if (!card || !call) return;
  const sessionId = state.currentSessionId;
  const { userId, spaceId } = c.who();
  if (options.allow) rememberAllowance(c.allowancesOf(sessionId), call);
  c.letRun(call);

  c.busy = true;
  const generation = ++c.sendGeneration;
  const { pendingConfirmation: _card, ...shown } = card;
  c.set({ isLoading: true, error: null });
  c.showMessages(sessionId, { ...shown, content: toolRunningLine(call.name), isInProgress: true });

  const context: ToolContext = {
    userId,
    orgId: spaceId,
    sessionId,
    providerKind: currentProviderKind(),
    ...(useInvestigationStore.getState().activeInvestigationId ? { investigationId: useInvestigationStore.getState().activeInvestigationId! } : {}),
    ...(state.equipmentKey ? { equipmentKey: state.equipmentKey } : {}),
  };
  const release = addRunningTurn(() => void pythonCancel(sessionId).catch(() => undefined));
  let result;
  try {
    result = await executeConfirmedToolCall(call, context);
  } finally {
    release();
  }
  const done: ChatMessage = { ...shown, content: toolStatusLine(result.toolName, result.success, result.error), toolResults: [result] };

  if (!c.isCurrent(sessionId)) {
    await storeQuietly(sessionId, [done]);
    c.busy = false;
    c.set({ isLoading: false });
    return;
  }
  c.showMessages(sessionId, done);
  await storeQuietly(sessionId, [done]);
  if (result.success) sendPageEvent(PAGE_EVENTS.workspaceChanged);

  const superseded = c.getState().messages.filter(isDeferred).map((m) => endedWith(m, SUPERSEDED_ERROR));
  c.showMessages(sessionId, ...superseded);
  await storeQuietly(sessionId, superseded);

  const text = approvalFollowUpNote(result);
  const note: ChatMessage = { id: newId(), role: "user", content: text, timestamp: nowIso() };
  await runTurn(c, {
    sessionId,
    userId,
    spaceId,
    text,
    base: [...c.getState().messages, note],
    mentions: [],
    attachments: [],
    failure: TOOL_FAILED,
    firstExchange: false,
    generation,
  });
}

export async function cancelTool(c: ChatController, messageId: string): Promise<void> {
  const state = c.getState();
  const at = state.messages.findIndex((m) => m.id === messageId && m.pendingConfirmation);
  if (at < 0) return;
  const card = state.messages[at]!;
  const call = cardCall(card);
  const sessionId = state.currentSessionId;
  if (call && isDraftCard(call.name, call.arguments)) dropDraftOfCancelledCard(c.who().spaceId, sessionId, call.arguments);

  const { pendingConfirmation: _card, toolResults: _results, ...rest } = card;
  const cancelled: ChatMessage = { ...rest, content: ACTION_CANCELLED };
  const setAside = state.messages.slice(at + 1).filter(isDeferred).map((m) => endedWith(m, CANCELLED_WITH_DECLINED));
  const reply: ChatMessage = {
    id: newId(),
    role: "assistant",
    content: cancelReply(call?.name ?? "", call?.arguments ?? {}, setAside.length),
    timestamp: nowIso(),
  };
  c.showMessages(sessionId, cancelled, ...setAside, reply);
  await storeQuietly(sessionId, [cancelled, ...setAside]);
  try {
    await saveMessageToDB(sessionId, reply);
  } catch {
    // Logged by the save; the answer stays shown.
  }
}
