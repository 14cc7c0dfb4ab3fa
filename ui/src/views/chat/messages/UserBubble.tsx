// The user's message: a bubble with its text (the mentioned titles marked)
// and its attachments, and on hover the pencil that edits and runs it again.
import { useState } from "react";

import type { ChatMessage } from "../../../assistant/chat";
import { attachmentsOf } from "../../../assistant/sessions";
import { PencilIcon, FileIcon } from "../chatIcons";
import { EDIT_MESSAGE, WAIT_FOR_RESPONSE } from "../chatTexts";
import { sizeText } from "../composer/attachments/sizeText";
import { withMentionHighlights } from "./mentionHighlights";
import { MessageEditor } from "./MessageEditor";
import { QuestionFailure } from "./QuestionFailure";

export interface UserBubbleProps {
  message: ChatMessage;
  /** A response is running: editing waits. */
  busy: boolean;
  onEdit: (messageId: string, text: string) => void;
  /** It is the conversation's last question: one that was not answered can be asked again. */
  last: boolean;
  onRetry: (messageId: string) => void;
}

export function UserBubble({ message, busy, onEdit, last, onRetry }: UserBubbleProps) {
  const [editing, setEditing] = useState(false);
  const attachments = attachmentsOf(message);
  if (editing)
    return (
      <div className="chat-row user">
        <MessageEditor
          text={message.content}
          onCancel={() => setEditing(false)}
          onSave={(text) => {
            setEditing(false);
            onEdit(message.id, text);
          }}
        />
      </div>
    );
  return (
    <div className="chat-row user">
      <button
        type="button"
        className="chat-edit-button"
        aria-label={EDIT_MESSAGE}
        title={busy ? WAIT_FOR_RESPONSE : EDIT_MESSAGE}
        aria-disabled={busy}
        // Still hoverable while busy, so its tooltip says why it waits.
        onClick={() => !busy && setEditing(true)}
      >
        <PencilIcon />
      </button>
      <div className={message.failure ? "chat-question failed" : "chat-question"}>
        <div className="chat-bubble">
          {attachments.length > 0 && (
            <div className="chat-bubble-attachments">
              {attachments.map((a) => (
                <span key={a.id} className="chat-chip attachment">
                  <FileIcon />
                  <span className="chat-chip-label">{a.filename}</span>
                  <span className="chat-chip-meta">{sizeText(a.sizeBytes)}</span>
                </span>
              ))}
            </div>
          )}
          <div className="chat-bubble-text">{withMentionHighlights(message.content, message.mentionTitles)}</div>
        </div>
        {message.failure && <QuestionFailure failure={message.failure} retryable={last} busy={busy} onRetry={() => onRetry(message.id)} />}
      </div>
    </div>
  );
}
