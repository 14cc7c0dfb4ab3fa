// The messages a turn starts from: the session's history, shortened when
// long, then the new user message with its attachments' blocks before the
// text and the relevant index areas after it.
import type { ContentBlock, ModelMessage } from "../../../model";
import type { ChatMessage, TurnAttachment } from "../turnTypes";
import { compressHistory } from "./compressHistory";
import { historyToModelMessages, mergeNeighbours } from "./historyMessages";

async function attachmentBlocks(attachments: readonly TurnAttachment[]): Promise<ContentBlock[]> {
  const blocks: ContentBlock[] = [];
  for (const attachment of attachments) {
    try {
      blocks.push(...(await attachment.blocks()));
    } catch (e) {
      console.warn(`[Zelt Chat] the attachment ${attachment.name} could not be read and was left out`, e);
    }
  }
  return blocks;
}

export interface TurnMessages {
  messages: ModelMessage[];
  compressed: boolean;
}

export async function turnMessages(
  history: readonly ChatMessage[],
  userText: string,
  attachments: readonly TurnAttachment[],
  areasText: string,
): Promise<TurnMessages> {
  const { messages: kept, compressed } = compressHistory(history);
  const messages = historyToModelMessages(kept);
  const blocks = await attachmentBlocks(attachments);
  const text = areasText ? `${userText}\n\n${areasText}` : userText;
  const content: ModelMessage["content"] = blocks.length > 0 ? [...blocks, { type: "text", text }] : text;
  const last = kept[kept.length - 1];
  if (last?.role === "user" && last.content === userText && messages[messages.length - 1]?.role === "user") {
    messages[messages.length - 1] = { role: "user", content };
  } else messages.push({ role: "user", content });
  return { messages: mergeNeighbours(messages), compressed };
}
