// The chat panel: the conversation with the assistant in the chat stage.
export { registerChat } from "./registerChat";
export { ChatPanel } from "./ChatPanel";
export { ChatView } from "./ChatView";
