// A question that was not answered, asked again where it stands: the same
// stored message (never a second copy), with the attachments and mentions it
// was sent with, after whatever the failed turn left behind it is taken away.
// Only the conversation's last question is asked again this way; an earlier
// one is asked again by editing it.
import { SIGN_IN_FIRST } from "../../tools";
import { chatLog } from "../../chat/chatLog";
import { attachmentsOf } from "../attachments/attachmentsOf";
import type { ChatController } from "./ChatController";
import { RESPONSE_FAILED, RETRY_FAILED } from "./chatTexts";
import { isLastQuestion, withoutFailure } from "./questionFailures";
import { rewindConversation } from "./rewind";
import { runTurn } from "./sendMessage";

export async function retryQuestion(c: ChatController, messageId: string): Promise<void> {
  if (c.busy) return;
  const state = c.getState();
  const at = state.messages.findIndex((m) => m.id === messageId);
  const question = state.messages[at];
  if (!question || !question.failure || !isLastQuestion(state.messages, at)) return;
  if (!c.who().userId || !c.who().spaceId) return c.set({ error: SIGN_IN_FIRST });

  // Set at once, so a second click in the same instant asks nothing.
  c.busy = true;
  const generation = ++c.sendGeneration;
  const { userId, spaceId } = c.who();
  const sessionId = state.currentSessionId;
  const mentions = question.failure.mentions ?? [];
  try {
    if (at + 1 < state.messages.length) await rewindConversation(c, at + 1, question.timestamp);
  } catch (e) {
    chatLog.warn("the unanswered question could not be asked again", e);
    c.busy = false;
    return c.set({ error: RETRY_FAILED });
  }
  const asked = withoutFailure(question);
  c.setIfCurrent(sessionId, (s) => ({
    messages: s.messages.map((m) => (m.id === asked.id ? asked : m)),
    isLoading: true,
    error: null,
    notice: null,
  }));
  const before = c.getState().messages.slice(0, at);
  await runTurn(c, {
    sessionId,
    userId,
    spaceId,
    text: asked.content,
    base: [...before, asked],
    mentions,
    attachments: attachmentsOf(asked),
    failure: RESPONSE_FAILED,
    firstExchange: !before.some((m) => m.role === "user"),
    generation,
    questionId: asked.id,
  });
}
