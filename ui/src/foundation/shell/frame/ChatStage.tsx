// The chat stage's content: the chat panel its feature mounts, or until then
// a plain text area, which keeps what was typed.
import { mountedChatPanel } from "./frameSlots";
import { SwapHandle } from "./SwapHandle";

export function ChatStage() {
  const Panel = mountedChatPanel();
  if (Panel)
    return (
      <div className="stage chat-stage">
        <Panel />
      </div>
    );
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
