// The page's one line of news: what a save, a switch or a failure did.
export interface Message {
  text: string;
  failed: boolean;
}

export function MessageBar({ message, onDone }: { message: Message; onDone: () => void }) {
  return (
    <div className={message.failed ? "workflow-message failed-bar" : "workflow-message"} role="status">
      <span>{message.text}</span>
      <button className="button small" onClick={onDone}>
        Done
      </button>
    </div>
  );
}
