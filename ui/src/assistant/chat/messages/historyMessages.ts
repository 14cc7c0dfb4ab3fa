// The session's history as model messages: user and assistant texts as they
// are, an earlier tool message as a line of text with its digest (so no tool
// result travels without its call), and neighbours of one role merged.
import type { ContentBlock, ModelMessage } from "../../../model";
import type { ChatMessage } from "../turnTypes";
import { storedDigest } from "./compressHistory";

const ARGUMENT_TEXT_MAX = 60;
const ARGUMENTS_MAX = 160;
const TOOL_TEXT_MAX = 500;

function argumentsText(args: Record<string, unknown> | undefined): string {
  if (!args) return "";
  const pairs = Object.keys(args)
    .sort()
    .map((key) => {
      const value = args[key];
      const shown = typeof value === "string" ? `"${value.slice(0, ARGUMENT_TEXT_MAX)}"` : JSON.stringify(value);
      return `${key}=${shown}`;
    });
  return pairs.join(" ").slice(0, ARGUMENTS_MAX);
}

export function earlierToolText(message: ChatMessage): string {
  const call = message.toolCalls?.[0];
  const name = call?.name ?? message.toolResults?.[0]?.toolName ?? "tool";
  const args = argumentsText(call?.arguments);
  const body = storedDigest(message) ?? message.content.slice(0, TOOL_TEXT_MAX);
  return `[Earlier tool result (${name}${args ? `, ${args}` : ""}): ${body}]`;
}

export function historyToModelMessages(history: readonly ChatMessage[]): ModelMessage[] {
  const out: ModelMessage[] = [];
  for (const message of history) {
    if (message.role === "tool_result") {
      const text = earlierToolText(message);
      const last = out[out.length - 1];
      if (last?.role === "user" && typeof last.content === "string") last.content = `${last.content}\n${text}`;
      else out.push({ role: "user", content: text });
    } else out.push({ role: message.role, content: message.content });
  }
  return out;
}

const isPlain = (content: ModelMessage["content"]): content is string => typeof content === "string";

/** Neighbours of the same role whose contents are both plain text become one, a blank line between. */
export function mergeNeighbours(messages: readonly ModelMessage[]): ModelMessage[] {
  const out: ModelMessage[] = [];
  for (const message of messages) {
    const last = out[out.length - 1];
    if (last && last.role === message.role && isPlain(last.content) && isPlain(message.content)) {
      last.content = `${last.content}\n\n${message.content}`;
    } else out.push({ ...message, content: isPlain(message.content) ? message.content : [...(message.content as ContentBlock[])] });
  }
  return out;
}
