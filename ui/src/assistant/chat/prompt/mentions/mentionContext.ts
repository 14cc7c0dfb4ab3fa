// The @ mentions and the open tab as the prompt's referenced context, within
// a budget of 8,000 estimated tokens: a mention that fits goes in whole, one
// that does not becomes a pointer telling the model how to fetch it, and the
// open tab goes last, only whole.
import type { ChatMention, OpenTab } from "../../turnTypes";
import { mentionProviderFor, type MentionChunk } from "./mentionProviders";

export const MENTION_BUDGET_TOKENS = 8000;

export const estimateTokens = (text: string): number => Math.ceil(text.length / 4);

const chunkText = (chunk: MentionChunk) => `### ${chunk.title}\n${chunk.content}`;

function pointerOf(mention: ChatMention, chunk: MentionChunk): string {
  if (mention.type === "workspace-file") {
    const chars = chunk.content.length;
    return `The user attached workspace file "${mention.id}" (${chars} chars; too large to inline). Read it with read_workspace_file BEFORE editing it: mode outline first for a long file, then the parts you need by start_line.`;
  }
  return `The user attached ${mention.type} "${mention.title}" (too large to inline). Retrieve it with the matching tool before answering about it.`;
}

async function contextOf(type: string, id: string, space: string): Promise<MentionChunk | null> {
  const provider = mentionProviderFor(type);
  if (!provider || !id) return null;
  try {
    return await provider.getContext(id, space);
  } catch (e) {
    console.warn(`[Zelt Chat] the ${type} mention could not be read`, e);
    return null;
  }
}

export async function mentionContext(mentions: readonly ChatMention[], openTab: OpenTab | null, space: string): Promise<string> {
  let left = MENTION_BUDGET_TOKENS;
  const chunks: string[] = [];
  for (const mention of mentions) {
    const chunk = await contextOf(mention.type, mention.id, space);
    if (!chunk) continue;
    const whole = chunkText(chunk);
    const text = estimateTokens(whole) <= left ? whole : chunkText({ title: chunk.title, content: pointerOf(mention, chunk) });
    left -= estimateTokens(text);
    chunks.push(text);
  }
  const tabMentioned = openTab && mentions.some((m) => m.type === openTab.type && m.id === openTab.entityId);
  if (openTab?.entityId && !tabMentioned) {
    const chunk = await contextOf(openTab.type, openTab.entityId, space);
    if (chunk && estimateTokens(chunkText(chunk)) <= left) chunks.push(chunkText(chunk));
  }
  return chunks.join("\n\n");
}
