// Handing a request to the chat: the text goes into the chat input and the
// chat panel opens, where the user reads it and sends it.
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { useUIStore } from "../../../foundation/stores/uiStore";

export function askInChat(text: string): void {
  useChatInputStore.getState().setInput(text);
  useUIStore.getState().setChatPanelOpen(true);
}
