// The chat stage's content: the chat panel over the window's one chat
// controller of this space.
import { useChat } from "../../assistant/sessions";
import { ChatView } from "./ChatView";

export function ChatPanel() {
  return <ChatView chat={useChat()} />;
}
