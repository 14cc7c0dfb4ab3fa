// A question the assistant did not answer stays in the conversation, marked:
// why (in the model route's words, or the controller's), whether the model's
// settings are where to mend it, and whether it can be asked again from
// where it stands. A stored conversation shows its unanswered questions the
// same way, by their place: a question followed by no answer.
import { errorText } from "../../../foundation/native";
import { currentProviderKind } from "../../../model";
import { ModelCallError, type ChatMention, type ChatMessage, type QuestionFailure } from "../../chat/turnTypes";

/** The mark of a question whose turn failed with `e`; `fallback` when the failure has no words of its own. */
export function questionFailureOf(e: unknown, fallback: string, mentions: readonly ChatMention[]): QuestionFailure {
  return {
    text: errorText(e).trim() || fallback,
    modelSettings: e instanceof ModelCallError && currentProviderKind() === "own_server",
    ...(mentions.length > 0 ? { mentions } : {}),
  };
}

/** The mark of a question whose answer never came, with nothing more known (a stored one, or one whose words are elsewhere). */
export const UNANSWERED: QuestionFailure = { text: "", modelSettings: false };

/**
 * The stored messages with each question that has no answer after it marked:
 * a user message followed by another one, or last. The last one is left
 * alone while a turn of the session still answers it.
 */
export function markUnanswered(messages: readonly ChatMessage[], answering: boolean): ChatMessage[] {
  return messages.map((m, i) => {
    if (m.role !== "user") return m;
    const next = messages[i + 1];
    if (next && next.role !== "user") return m;
    if (!next && answering) return m;
    return { ...m, failure: UNANSWERED };
  });
}

/** Whether the message at `at` is the conversation's last question: only that one is asked again where it stands. */
export function isLastQuestion(messages: readonly ChatMessage[], at: number): boolean {
  return messages[at]?.role === "user" && !messages.slice(at + 1).some((m) => m.role === "user");
}

/** The message with its mark taken off. */
export function withoutFailure(message: ChatMessage): ChatMessage {
  const { failure: _failure, ...rest } = message;
  return rest;
}
