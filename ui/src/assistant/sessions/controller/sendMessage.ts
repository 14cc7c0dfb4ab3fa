// Sending a message: the guards, the user message stored (and the session
// with it), one assistant turn, and what the turn made stored with its cost.
// `runTurn` is shared with the turn that follows an approved card.
import { newId, nowIso } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { currentProviderKind, cancelModelRequest } from "../../../model";
import { linkSessionToInvestigation } from "../../cases";
import { chatLog } from "../../chat/chatLog";
import { runChatTurn } from "../../chat/runChatTurn";
import { addRunningTurn } from "../../chat/turns";
import { ContextFullError, type ChatMention, type ChatMessage, type ChatTurnResult, type OpenTab } from "../../chat/turnTypes";
import { SIGN_IN_FIRST } from "../../tools";
import { turnAttachmentOf } from "../attachments/attachmentBlocks";
import { linkAttachmentsToMessage } from "../attachments/attachmentRows";
import { runningCondensation } from "../condense/condenseSession";
import { historyWithSummary, readSummary } from "../condense/summaryRows";
import { OWN_MODEL_PREFIX, saveMessageToDB, servedByOf } from "../store/messageRows";
import { addSessionCost, setSessionTitle, touchSession } from "../store/sessionRows";
import { generateSessionTitle } from "../titles/sessionTitle";
import { provisionalTitle } from "../titles/provisionalTitle";
import type { ChatAttachment } from "../types";
import type { ChatController } from "./ChatController";
import { HOSTED_WINDOW } from "./chatState";
import {
  attachmentFailedText,
  CONTEXT_FULL_OUTCOMES,
  CONTEXT_FULL_SHORTENING,
  RESPONSE_FAILED,
  SAVE_MESSAGE_FAILED,
  SAVE_REPLY_FAILED,
  WAIT_FOR_ATTACHMENT,
  WAITING_FOR_CONDENSATION,
} from "./chatTexts";
import { FrameBatcher } from "./frameBatcher";
import { questionFailureOf, UNANSWERED } from "./questionFailures";
import { TurnRecord } from "./turnRecord";
import { TurnSaver } from "./turnSaver";

export const CONDENSE_AT = 0.95;
export const CONDENSATION_WAIT_MS = 90_000;

const failureText = (e: unknown, fallback: string): string => errorText(e).trim() || fallback;

function openTab(): OpenTab | null {
  const { tabs, activeTabId } = useTabStore.getState();
  const tab = tabs.find((t) => t.id === activeTabId);
  return tab ? { type: tab.type, ...(tab.entityId ? { entityId: tab.entityId } : {}), title: tab.title } : null;
}

async function bindActiveCase(sessionId: string): Promise<string | undefined> {
  const caseId = useInvestigationStore.getState().activeInvestigationId ?? undefined;
  if (caseId) await linkSessionToInvestigation(sessionId, caseId).catch((e) => chatLog.warn("the case could not be bound to the chat", e));
  return caseId;
}

export async function sendMessage(c: ChatController, text: string, mentions: readonly ChatMention[] = []): Promise<void> {
  if (text.trim() === "" || c.busy) return;
  const { pendingAttachments } = c.getState();
  if (pendingAttachments.some((a) => a.status === "extracting")) return c.set({ error: WAIT_FOR_ATTACHMENT });
  const failed = pendingAttachments.find((a) => a.status === "failed");
  if (failed) return c.set({ error: attachmentFailedText(failed.error) });
  // Without a user and a space the session would be stored for nobody.
  if (!c.who().userId || !c.who().spaceId) return c.set({ error: SIGN_IN_FIRST });

  c.busy = true;
  const generation = ++c.sendGeneration;
  const { userId, spaceId } = c.who();
  const state = c.getState();
  const sessionId = state.currentSessionId;
  const firstExchange = !state.messages.some((m) => m.role === "user");
  c.remember(sessionId);
  const attachments = [...pendingAttachments];
  const user: ChatMessage = {
    id: newId(),
    role: "user",
    content: text,
    timestamp: nowIso(),
    ...(attachments.length > 0 ? { attachments } : {}),
    ...(mentions.length > 0 ? { mentionTitles: mentions.map((m) => m.title) } : {}),
  };
  c.set((s) => ({ messages: [...s.messages, user], pendingAttachments: [], sessionRecap: null, isLoading: true, error: null, notice: null }));

  try {
    if (!c.getState().titleSet) {
      const title = provisionalTitle(text);
      if (!(await c.ensureSessionRow(sessionId, title))) await setSessionTitle(sessionId, title);
      c.setIfCurrent(sessionId, { titleSet: true });
    }
    await saveMessageToDB(sessionId, user, { model: currentProviderKind() === "own_server" ? OWN_MODEL_PREFIX : null });
  } catch (e) {
    c.setIfCurrent(sessionId, (s) => ({
      error: failureText(e, SAVE_MESSAGE_FAILED),
      messages: s.messages.filter((m) => m.id !== user.id),
      pendingAttachments: [...attachments, ...s.pendingAttachments],
    }));
    // The words typed go back where they were typed, unless something new is there already.
    const composer = useChatInputStore.getState();
    if (composer.input.trim() === "") composer.setInput(text);
    c.busy = false;
    c.set({ isLoading: false });
    return;
  }
  c.setIfCurrent(sessionId, { addedThisVisit: true });
  void touchSession(sessionId).catch((e) => chatLog.warn("the session's time could not be updated", e));
  void c.refreshSessionsIfShown();
  try {
    await linkAttachmentsToMessage(
      attachments.map((a) => a.id),
      user.id,
    );
  } catch (e) {
    chatLog.warn("the attachments could not be linked to their message", e);
  }
  if (c.who().spaceId !== spaceId) {
    c.busy = false;
    c.set({ isLoading: false });
    return;
  }
  const base = c.isCurrent(sessionId) ? c.getState().messages : [user];
  await runTurn(c, { sessionId, userId, spaceId, text, base, mentions, attachments, failure: RESPONSE_FAILED, firstExchange, generation, questionId: user.id });
}

export interface TurnPlan {
  sessionId: string;
  userId: string;
  spaceId: string;
  /** The user text of the turn. */
  text: string;
  /** The session's messages, ending with the one the turn answers. */
  base: readonly ChatMessage[];
  mentions: readonly ChatMention[];
  attachments: readonly ChatAttachment[];
  /** Shown when the turn fails without a message of its own. */
  failure: string;
  firstExchange: boolean;
  generation: number;
  /** The shown question the turn answers; a failure marks it instead of the footer. Absent for a system note. */
  questionId?: string;
}

/** Steps 6 to 11 of a send: the turn and what follows it. The caller has set `busy`. */
export async function runTurn(c: ChatController, plan: TurnPlan): Promise<void> {
  const { sessionId } = plan;
  const requestId = newId();
  let stopped = false;
  const stop = () => {
    stopped = true;
    c.endWait?.();
    cancelModelRequest(requestId);
  };
  c.runningRequest = requestId;
  const release = addRunningTurn(stop);
  const record = new TurnRecord();
  const frames = new FrameBatcher(() => c.showMessages(sessionId, ...record.takeChangedBubbles()));
  const saver = new TurnSaver(sessionId, record, (e) => c.setIfCurrent(sessionId, { error: failureText(e, SAVE_REPLY_FAILED) }));
  const counted = new Set<string>();

  try {
    if (currentProviderKind() === "own_server" && !stopped) await awaitCondensation(c, sessionId, () => stopped);
    const summary = await readSummary(sessionId).catch(() => c.getState().latestSummary);
    const history = historyWithSummary(plan.base, summary);
    const investigationId = await bindActiveCase(sessionId);
    const state = c.getState();

    const result = await runChatTurn(
      plan.text,
      openTab(),
      history,
      plan.userId,
      plan.spaceId,
      (message) => {
        record.put(message);
        // Text still waiting for its frame comes first, so the conversation keeps its order.
        frames.flush();
        c.showMessages(sessionId, message);
        if (message.role !== "tool_result" || message.isInProgress || message.isThinking) return;
        if (!counted.has(message.id)) c.setIfCurrent(sessionId, (s) => ({ toolCallCount: s.toolCallCount + 1 }));
        counted.add(message.id);
        saver.tool(message);
      },
      plan.mentions,
      {
        requestId,
        sessionId,
        modelMode: state.modelMode,
        ...(investigationId ? { investigationId } : {}),
        ...(state.equipmentKey && c.isCurrent(sessionId) ? { equipmentKey: state.equipmentKey } : {}),
        preApproved: c.preApproval(sessionId),
        attachments: plan.attachments.map(turnAttachmentOf),
        onTextDelta: (bubbleId, piece) => {
          record.appendText(bubbleId, piece);
          frames.request();
        },
      },
    );
    frames.flush();
    await bindActiveCase(sessionId);
    await finishTurn(c, plan, record, saver, result);
  } catch (e) {
    frames.flush();
    await saver.finish(record.bubbles(), null);
    if (e instanceof ContextFullError) {
      // The notice says what happens; the question waits, marked, to be asked again.
      if (plan.questionId) markQuestion(c, sessionId, plan.questionId, UNANSWERED);
      void recoverFromFullContext(c, sessionId, plan.generation);
    } else if (plan.questionId) markQuestion(c, sessionId, plan.questionId, questionFailureOf(e, plan.failure, plan.mentions));
    else c.setIfCurrent(sessionId, { error: failureText(e, plan.failure) });
  } finally {
    release();
    if (c.runningRequest === requestId) c.runningRequest = null;
    c.busy = false;
    c.set({ isLoading: false });
  }
}

/** The question stays in the conversation with the reason it was not answered. */
function markQuestion(c: ChatController, sessionId: string, questionId: string, failure: ChatMessage["failure"]): void {
  c.setIfCurrent(sessionId, (s) => ({ messages: s.messages.map((m) => (m.id === questionId ? { ...m, failure } : m)) }));
}

async function finishTurn(c: ChatController, plan: TurnPlan, record: TurnRecord, saver: TurnSaver, result: ChatTurnResult): Promise<void> {
  const { sessionId } = plan;
  c.setIfCurrent(sessionId, (s) => ({ sessionCost: s.sessionCost + result.sessionCost }));
  let fullness: number | null = null;
  if (result.contextTokens > 0) {
    const window = result.contextWindow > 0 ? result.contextWindow : HOSTED_WINDOW;
    fullness = result.contextTokens / window;
    c.setIfCurrent(sessionId, { contextFullness: fullness, contextWindow: window });
  }

  let bubbles = record.bubbles();
  const empty = bubbles.filter((b) => b.content.trim() === "");
  for (const b of empty) record.forget(b.id);
  c.setIfCurrent(sessionId, (s) => ({ messages: s.messages.filter((m) => !empty.some((b) => b.id === m.id)) }));
  bubbles = bubbles.filter((b) => b.content.trim() !== "");
  if (bubbles.length === 0) bubbles = [result.message];
  if (result.answered && result.providerKind === "own_server") {
    const last = bubbles[bubbles.length - 1]!;
    const servedBy = servedByOf(result.modelId) ?? "Your own model";
    bubbles[bubbles.length - 1] = { ...last, servedBy };
  }
  c.showMessages(sessionId, ...bubbles);

  await saver.finish(bubbles, {
    cost: result.sessionCost,
    inputTokens: result.inputTokens,
    outputTokens: result.outputTokens,
    cacheReadTokens: result.cacheReadTokens,
    cacheCreationTokens: result.cacheCreationTokens,
    model: result.answered ? result.modelId : null,
  });
  await addSessionCost(sessionId, result.sessionCost).catch((e) => chatLog.warn("the session's cost could not be stored", e));
  if (fullness !== null && fullness >= CONDENSE_AT) void c.startCondensation(sessionId, result.providerKind);
  if (plan.firstExchange) {
    void generateSessionTitle(sessionId, plan.text, result.message.content, result.providerKind).then((title) => {
      if (title) void c.refreshSessionsIfShown();
    });
  }
}

/** Before a turn on the user's own server: a shortening still running for the session is awaited, at most 90 s. */
async function awaitCondensation(c: ChatController, sessionId: string, stopped: () => boolean): Promise<void> {
  const running = runningCondensation(sessionId);
  if (!running) return;
  c.setIfCurrent(sessionId, { notice: WAITING_FOR_CONDENSATION });
  let timer: ReturnType<typeof setTimeout> | undefined;
  await Promise.race([
    running,
    new Promise<void>((resolve) => {
      timer = setTimeout(resolve, CONDENSATION_WAIT_MS);
      c.endWait = resolve;
      if (stopped()) resolve();
    }),
  ]);
  clearTimeout(timer);
  c.endWait = null;
  c.setIfCurrent(sessionId, (s) => (s.notice === WAITING_FOR_CONDENSATION ? { notice: null } : {}));
}

/** The model's server could not hold the conversation: it is shortened, and the user told how that went. */
async function recoverFromFullContext(c: ChatController, sessionId: string, generation: number): Promise<void> {
  c.setIfCurrent(sessionId, { notice: CONTEXT_FULL_SHORTENING });
  const { outcome } = await c.startCondensation(sessionId, "own_server");
  if (c.sendGeneration === generation) c.setIfCurrent(sessionId, { notice: CONTEXT_FULL_OUTCOMES[outcome] });
}
