// The model's reasoning, folded under "Reasoning" until the user opens it.
import type { ChatMessage } from "../../../assistant/chat";
import { REASONING } from "../chatTexts";

export function ReasoningFold({ message }: { message: ChatMessage }) {
  return (
    <div className="chat-row reasoning">
      <details className="chat-reasoning">
        <summary>{REASONING}</summary>
        <div className="chat-reasoning-text">{message.content}</div>
      </details>
    </div>
  );
}
