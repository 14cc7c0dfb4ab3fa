// The one reader of the message-event stream (what the hosted service sends,
// and what the own route's answers are translated into): it hands the caller
// text, tool calls, thinking and fallbacks as they complete, and keeps the
// stop reason and the token counts for the end.
import type { ModelEventReceiver, ModelStreamEvent } from "../types";
import { readDataLines } from "./dataLines";

export interface MessageStreamResult {
  stopReason: string;
  inputTokens: number;
  outputTokens: number;
  cacheReadInputTokens: number;
  cacheCreationInputTokens: number;
  /** An "error" event ended the stream. */
  errored: boolean;
}

/** The closing event of a finished stream, with its stop reason and counts. */
export function endEvent(result: MessageStreamResult): ModelStreamEvent {
  return {
    type: "end",
    stop_reason: result.stopReason,
    input_tokens: result.inputTokens,
    output_tokens: result.outputTokens,
    cache_read_input_tokens: result.cacheReadInputTokens,
    cache_creation_input_tokens: result.cacheCreationInputTokens,
  };
}

type Json = Record<string, any>;

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const count = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
const text = (v: unknown): string => (typeof v === "string" ? v : "");

interface ToolBlock {
  kind: "tool";
  id: string;
  name: string;
  input: string[];
}
interface ThinkingBlock {
  kind: "thinking";
  thinking: string[];
  signature: string;
}

function parseInput(pieces: string[]): Record<string, unknown> | undefined {
  const joined = pieces.join("");
  if (joined.trim() === "") return {};
  try {
    const value = JSON.parse(joined);
    return isObject(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

export async function readMessageEvents(
  stream: ReadableStream<Uint8Array>,
  onEvent: ModelEventReceiver,
): Promise<MessageStreamResult> {
  const result: MessageStreamResult = {
    stopReason: "",
    inputTokens: 0,
    outputTokens: 0,
    cacheReadInputTokens: 0,
    cacheCreationInputTokens: 0,
    errored: false,
  };
  const blocks = new Map<number, ToolBlock | ThinkingBlock>();
  const takeUsage = (usage: unknown) => {
    if (!isObject(usage)) return;
    result.inputTokens = count(usage.input_tokens) ?? result.inputTokens;
    result.outputTokens = count(usage.output_tokens) ?? result.outputTokens;
    result.cacheReadInputTokens = count(usage.cache_read_input_tokens) ?? result.cacheReadInputTokens;
    result.cacheCreationInputTokens = count(usage.cache_creation_input_tokens) ?? result.cacheCreationInputTokens;
  };

  await readDataLines(stream, (payload, last) => {
    if (!isObject(payload)) return;
    if (last) {
      // A line cut off by the end of the stream is trusted only for the output count.
      if (payload.type === "message_delta" && isObject(payload.usage)) {
        result.outputTokens = count(payload.usage.output_tokens) ?? result.outputTokens;
      }
      return;
    }
    const index = typeof payload.index === "number" ? payload.index : 0;
    switch (payload.type) {
      case "message_start":
        takeUsage(isObject(payload.message) ? payload.message.usage : undefined);
        return;
      case "content_block_start": {
        const block = isObject(payload.content_block) ? payload.content_block : {};
        if (block.type === "tool_use") {
          const tool: ToolBlock = { kind: "tool", id: text(block.id), name: text(block.name), input: [] };
          blocks.set(index, tool);
          onEvent({ type: "tool_use_start", id: tool.id, name: tool.name });
        } else if (block.type === "thinking") {
          blocks.set(index, { kind: "thinking", thinking: [text(block.thinking)], signature: text(block.signature) });
        } else if (block.type === "redacted_thinking") {
          onEvent({ type: "redacted_thinking", data: text(block.data) });
        } else if (block.type === "fallback") {
          onEvent({ type: "fallback" });
        }
        return;
      }
      case "content_block_delta": {
        const delta = isObject(payload.delta) ? payload.delta : {};
        const block = blocks.get(index);
        if (delta.type === "text_delta") onEvent({ type: "text_delta", text: text(delta.text) });
        else if (delta.type === "input_json_delta" && block?.kind === "tool") block.input.push(text(delta.partial_json));
        else if (delta.type === "thinking_delta" && block?.kind === "thinking") block.thinking.push(text(delta.thinking));
        else if (delta.type === "signature_delta" && block?.kind === "thinking") block.signature = text(delta.signature);
        return;
      }
      case "content_block_stop": {
        const block = blocks.get(index);
        blocks.delete(index);
        if (block?.kind === "tool") {
          const input = parseInput(block.input);
          // Arguments that do not parse are no call at all: the rest of the answer stands.
          if (input) onEvent({ type: "tool_use", id: block.id, name: block.name, input });
        } else if (block?.kind === "thinking") {
          onEvent({ type: "thinking", thinking: block.thinking.join(""), signature: block.signature });
        }
        return;
      }
      case "message_delta":
        if (isObject(payload.delta) && typeof payload.delta.stop_reason === "string") {
          result.stopReason = payload.delta.stop_reason;
        }
        if (isObject(payload.usage)) {
          result.outputTokens = count(payload.usage.output_tokens) ?? result.outputTokens;
          result.inputTokens = count(payload.usage.input_tokens) ?? result.inputTokens;
          result.cacheReadInputTokens = count(payload.usage.cache_read_input_tokens) ?? result.cacheReadInputTokens;
        }
        return;
      case "error": {
        const message = isObject(payload.error) ? payload.error.message : undefined;
        onEvent({ type: "error", message: typeof message === "string" && message !== "" ? message : "Upstream stream error" });
        result.errored = true;
        return false;
      }
      default:
        return;
    }
  });
  if (result.stopReason === "") result.stopReason = "end_turn";
  return result;
}
