// A user message edited and sent again: it and everything after it go, with
// what was made since its time (drafts, pins, a frame) and the session's
// summary, and the new text is sent in its place.
import { chatLog } from "../../chat/chatLog";
import type { ChatController } from "./ChatController";
import { EDIT_FAILED, STILL_FINALIZING } from "./chatTexts";
import { rewindConversation } from "./rewind";
import { sendMessage } from "./sendMessage";

const STOP_CHECKS = 20;

export async function editAndResend(c: ChatController, messageId: string, text: string): Promise<void> {
  const at = c.getState().messages.findIndex((m) => m.id === messageId && m.role === "user");
  if (at < 0 || text.trim() === "") return;
  if (!(await c.stopAndWait(STOP_CHECKS))) return c.set({ error: STILL_FINALIZING });
  try {
    await rewindConversation(c, at, c.getState().messages[at]!.timestamp);
  } catch (e) {
    chatLog.warn("the message could not be edited", e);
    return c.set({ error: EDIT_FAILED });
  }
  await sendMessage(c, text);
}
