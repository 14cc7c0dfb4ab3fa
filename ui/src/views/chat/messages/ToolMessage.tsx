// A tool message: the registry's tool card, whose approval card hands the
// user's decision to the conversation.
import { useState } from "react";

import type { ChatMessage } from "../../../assistant/chat";
import { ToolCard } from "../../../assistant/tools/card/ToolCard";

export interface ToolMessageProps {
  message: ChatMessage;
  /** A response is running: a decision waits for it. */
  busy: boolean;
  onConfirm: (message: ChatMessage, allow: boolean) => Promise<void>;
  onCancel: (message: ChatMessage) => Promise<void>;
}

export function ToolMessage({ message, busy, onConfirm, onCancel }: ToolMessageProps) {
  const [deciding, setDeciding] = useState(false);
  const decide = (decision: Promise<void>) => {
    setDeciding(true);
    void decision.finally(() => setDeciding(false));
  };
  return (
    <div className="chat-row tool">
      <ToolCard
        message={message}
        deciding={deciding || busy}
        onConfirm={(allow) => decide(onConfirm(message, allow))}
        onCancel={() => decide(onCancel(message))}
      />
    </div>
  );
}
