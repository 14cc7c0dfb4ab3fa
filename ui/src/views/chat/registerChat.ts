// Puts the chat panel into the frame's chat stage.
import { setChatPanel } from "../../foundation/shell/frame/frameSlots";
import { ChatPanel } from "./ChatPanel";

export function registerChat(): void {
  setChatPanel(ChatPanel);
}
