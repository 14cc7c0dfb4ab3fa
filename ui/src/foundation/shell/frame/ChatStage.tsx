// The chat stage's content. The chat panel comes with its own feature; until
// then the stage holds a plain text area, which keeps what was typed.
import { SwapHandle } from "./SwapHandle";

export function ChatStage() {
  return (
    <div className="stage chat-stage">
      <header className="stage-header">
        <SwapHandle stage="chat" />
        <span className="stage-title">Chat</span>
      </header>
      <textarea className="chat-input" aria-label="Message" />
    </div>
  );
}
