// Under a question that was not answered: the mark, why (in the program's
// words), and the ways on: Retry for the conversation's last question, the
// model's settings when its server failed the call.
import type { ChatMessage } from "../../../assistant/chat";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { EDIT_TO_ASK_AGAIN, NOT_ANSWERED, OPEN_AI_SETTINGS, RETRY, WAIT_FOR_RESPONSE } from "../chatTexts";

export interface QuestionFailureProps {
  failure: NonNullable<ChatMessage["failure"]>;
  /** The question is the conversation's last, so it can be asked again where it stands. */
  retryable: boolean;
  busy: boolean;
  onRetry: () => void;
}

export function QuestionFailure({ failure, retryable, busy, onRetry }: QuestionFailureProps) {
  return (
    <div className="chat-question-failed" role="alert">
      <p className="chat-question-failed-text">
        <strong>{NOT_ANSWERED}</strong>
        {failure.text && <> {failure.text}</>}
        {!retryable && <> {EDIT_TO_ASK_AGAIN}</>}
      </p>
      {(retryable || failure.modelSettings) && (
        <div className="chat-question-failed-actions">
          {retryable && (
            <button type="button" className="button small primary" disabled={busy} title={busy ? WAIT_FOR_RESPONSE : undefined} onClick={onRetry}>
              {RETRY}
            </button>
          )}
          {failure.modelSettings && (
            <button type="button" className="button small" onClick={() => useSettingsStore.getState().openSettings("ai")}>
              {OPEN_AI_SETTINGS}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
