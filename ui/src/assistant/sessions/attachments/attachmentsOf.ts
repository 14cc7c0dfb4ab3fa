// The attachments a shown message carries (the turn's message record types
// them loosely, since the turn only reads them as blocks).
import type { ChatMessage } from "../../chat/turnTypes";
import type { ChatAttachment } from "../types";

export const attachmentsOf = (message: Pick<ChatMessage, "attachments">): ChatAttachment[] =>
  (message.attachments ?? []) as ChatAttachment[];
