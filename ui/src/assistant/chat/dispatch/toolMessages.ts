// A tool call as the chat shows and stores it: the status line, the call with
// its arguments shortened, the answer, and the card when it waits for
// approval.
import { newId, nowIso } from "../../../foundation/data";
import { toolRunningLine, toolStatusLine } from "../../tools";
import type { ToolArguments, ToolResult } from "../../tools/types";
import type { ChatMessage } from "../turnTypes";

const TEXT_SHOWN = 300;
const LIST_KEPT = 8;

function shortened(value: unknown): unknown {
  if (typeof value === "string") return value.length > TEXT_SHOWN ? `${value.slice(0, TEXT_SHOWN)}…` : value;
  if (Array.isArray(value)) {
    const plain = value.every((v) => v === null || ["string", "number", "boolean"].includes(typeof v));
    return plain && value.length <= LIST_KEPT ? value : `[${value.length} items]`;
  }
  if (value !== null && typeof value === "object") return "{…}";
  return value;
}

export function shortenedArguments(args: ToolArguments): ToolArguments {
  const out: ToolArguments = {};
  for (const [key, value] of Object.entries(args ?? {})) out[key] = shortened(value);
  return out;
}

/** The message shown while a call streams in or runs. */
export function placeholderMessage(toolUseId: string, name: string, queued: boolean): ChatMessage {
  return {
    id: newId(),
    role: "tool_result",
    content: toolRunningLine(name, queued),
    timestamp: nowIso(),
    toolCalls: [{ name, arguments: {} }],
    toolUseId,
    isInProgress: true,
    ...(queued ? { isQueued: true } : {}),
  };
}

/** The placeholder finished with the call's answer. */
export function finishedMessage(placeholder: ChatMessage, args: ToolArguments, result: ToolResult): ChatMessage {
  const { isInProgress: _running, isQueued: _queued, ...rest } = placeholder;
  return {
    ...rest,
    content: toolStatusLine(result.toolName, result.success, result.error),
    toolCalls: [{ name: result.toolName, arguments: shortenedArguments(args) }],
    toolResults: [result],
    ...(result.confirmation ? { pendingConfirmation: result } : {}),
  };
}
