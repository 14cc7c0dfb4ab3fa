// One model request of a turn, its events gathered as they come: the round's
// text, the assistant content in stream order (reasoning, text, calls), the
// calls started and completed, and how the stream ended.
import { CANCELLED, type ContentBlock, type ModelProvider, type ModelRequest, type ModelStreamEvent } from "../../../model";

const END_WAIT_MS = 5000;

export interface StartedCall {
  id: string;
  name: string;
}

export interface CompletedCall extends StartedCall {
  input: Record<string, unknown>;
}

export interface RoundHandlers {
  onText(text: string): void;
  /** A call began streaming in; `queued` when another started before it in this round. */
  onToolStart(call: StartedCall, queued: boolean): void;
  onThinking(text: string): void;
  /** The hosted service finished with another model: these calls are dropped. */
  onReplaced(calls: readonly StartedCall[]): void;
}

export interface RoundResult {
  text: string;
  /** The assistant content: reasoning blocks, non-empty text blocks and the completed calls, in stream order. */
  content: ContentBlock[];
  started: StartedCall[];
  completed: CompletedCall[];
  reasoning: boolean;
  stopReason: string;
  stopped: boolean;
  error: { message: string; cause: string | null } | null;
  answered: boolean;
  usage: { input: number; output: number; cacheRead: number; cacheCreation: number } | null;
}

type Slot = ContentBlock | { type: "call"; id: string };

export async function streamRound(provider: ModelProvider, request: ModelRequest, handlers: RoundHandlers): Promise<RoundResult> {
  const result: RoundResult = {
    text: "",
    content: [],
    started: [],
    completed: [],
    reasoning: false,
    stopReason: "",
    stopped: false,
    error: null,
    answered: false,
    usage: null,
  };
  const slots: Slot[] = [];
  let settled = false;
  let settle: () => void = () => {};
  const ended = new Promise<void>((resolve) => (settle = resolve));
  const finish = () => {
    settled = true;
    settle();
  };

  const onEvent = (event: ModelStreamEvent) => {
    switch (event.type) {
      case "thinking":
        result.reasoning = true;
        slots.push({ type: "thinking", thinking: event.thinking, signature: event.signature } as unknown as ContentBlock);
        handlers.onThinking(event.thinking);
        return;
      case "redacted_thinking":
        slots.push({ type: "redacted_thinking", data: event.data } as unknown as ContentBlock);
        return;
      case "text_delta": {
        if (event.text === "") return;
        result.answered = true;
        result.text += event.text;
        const last = slots[slots.length - 1];
        if (last?.type === "text") (last as { text: string }).text += event.text;
        else slots.push({ type: "text", text: event.text });
        handlers.onText(event.text);
        return;
      }
      case "tool_use_start": {
        result.answered = true;
        const queued = result.started.length > 0;
        result.started.push({ id: event.id, name: event.name });
        slots.push({ type: "call", id: event.id });
        handlers.onToolStart({ id: event.id, name: event.name }, queued);
        return;
      }
      case "tool_use": {
        result.answered = true;
        if (!result.started.some((c) => c.id === event.id)) {
          result.started.push({ id: event.id, name: event.name });
          slots.push({ type: "call", id: event.id });
          handlers.onToolStart({ id: event.id, name: event.name }, result.started.length > 1);
        }
        result.completed.push({ id: event.id, name: event.name, input: event.input ?? {} });
        return;
      }
      case "fallback": {
        const dropped = [...result.started];
        result.started = [];
        result.completed = [];
        for (let i = slots.length - 1; i >= 0; i--) if (slots[i].type !== "text") slots.splice(i, 1);
        result.reasoning = false;
        handlers.onReplaced(dropped);
        return;
      }
      case "end":
        result.answered = true;
        result.stopReason = event.stop_reason;
        result.usage = {
          input: event.input_tokens,
          output: event.output_tokens,
          cacheRead: event.cache_read_input_tokens,
          cacheCreation: event.cache_creation_input_tokens,
        };
        finish();
        return;
      case "error":
        if (event.message === CANCELLED) result.stopped = true;
        else result.error = { message: event.message, cause: event.cause ?? null };
        finish();
        return;
    }
  };

  await provider.stream(request, onEvent);
  if (!settled) await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, END_WAIT_MS))]);

  const completed = new Map(result.completed.map((c) => [c.id, c]));
  for (const slot of slots) {
    if (slot.type === "call") {
      const call = completed.get((slot as { id: string }).id);
      if (call) result.content.push({ type: "tool_use", id: call.id, name: call.name, input: call.input });
    } else if (slot.type !== "text" || (slot as { text: string }).text.trim() !== "") result.content.push(slot as ContentBlock);
  }
  return result;
}

/** The calls that started streaming but never completed. */
export const cutOffCalls = (round: RoundResult): StartedCall[] =>
  round.started.filter((s) => !round.completed.some((c) => c.id === s.id));
