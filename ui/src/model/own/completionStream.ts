// Translates an own server's chat-completions stream into the message-event
// stream the hosted service speaks, so one reader serves both routes.
import { readDataLines } from "../stream/dataLines";

export const NAMELESS_TOOL_TEXT = "The model asked for a tool but did not say which one.";
export const STOPPED_TEXT = "Stopped.";
export const BROKEN_OFF_TEXT = "The model stopped answering before it finished.";

type Json = Record<string, any>;
const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

const FINISH_REASONS: Readonly<Record<string, string>> = {
  stop: "end_turn",
  eos: "end_turn",
  tool_calls: "tool_use",
  function_call: "tool_use",
  length: "max_tokens",
  content_filter: "refusal",
};

interface TrackedCall {
  id: string;
  name: string;
  block: number;
  pending: string[];
  started: boolean;
}

function contentText(content: unknown): string {
  if (typeof content === "string") return content;
  if (!Array.isArray(content)) return "";
  return content.map((part) => (isObject(part) && typeof part.text === "string" ? part.text : "")).join("");
}

/** The translation's state: one chat-completions chunk in, message events out. */
class Translation {
  private textOpen = false;
  private calls = new Map<number, TrackedCall>();
  private nextBlock = 1;
  private stopReason = "";
  private prompt = 0;
  private completion = 0;
  private cached = 0;

  constructor(private readonly emit: (type: string, data: Json) => void) {}

  start(): void {
    this.emit("message_start", {
      type: "message_start",
      message: {
        id: "msg_own",
        type: "message",
        role: "assistant",
        content: [],
        usage: { input_tokens: 0, output_tokens: 0 },
      },
    });
  }

  chunk(payload: unknown): void {
    if (!isObject(payload)) return;
    const choice = Array.isArray(payload.choices) && isObject(payload.choices[0]) ? payload.choices[0] : undefined;
    const delta = choice && isObject(choice.delta) ? choice.delta : undefined;
    if (delta) {
      const text = contentText(delta.content);
      if (text !== "") this.text(text);
      if (Array.isArray(delta.tool_calls)) for (const call of delta.tool_calls) if (isObject(call)) this.toolPiece(call);
    }
    if (choice && typeof choice.finish_reason === "string" && (this.stopReason === "" || this.stopReason === "end_turn")) {
      this.stopReason = FINISH_REASONS[choice.finish_reason] ?? "end_turn";
    }
    if (isObject(payload.usage)) {
      const u = payload.usage;
      if (typeof u.prompt_tokens === "number") this.prompt = u.prompt_tokens;
      if (typeof u.completion_tokens === "number") this.completion = u.completion_tokens;
      if (isObject(u.prompt_tokens_details) && typeof u.prompt_tokens_details.cached_tokens === "number") {
        this.cached = u.prompt_tokens_details.cached_tokens;
      }
    }
  }

  private text(text: string): void {
    if (!this.textOpen) {
      this.textOpen = true;
      this.emit("content_block_start", { type: "content_block_start", index: 0, content_block: { type: "text", text: "" } });
    }
    this.emit("content_block_delta", { type: "content_block_delta", index: 0, delta: { type: "text_delta", text } });
  }

  private closeText(): void {
    if (!this.textOpen) return;
    this.textOpen = false;
    this.emit("content_block_stop", { type: "content_block_stop", index: 0 });
  }

  private toolPiece(piece: Json): void {
    const index = typeof piece.index === "number" ? piece.index : 0;
    let call = this.calls.get(index);
    if (!call) {
      call = { id: `call_${index}`, name: "", block: this.nextBlock++, pending: [], started: false };
      this.calls.set(index, call);
    }
    if (!call.started && typeof piece.id === "string" && piece.id !== "") call.id = piece.id;
    const fn = isObject(piece.function) ? piece.function : {};
    if (call.name === "" && typeof fn.name === "string" && fn.name !== "") call.name = fn.name;
    const args = typeof fn.arguments === "string" ? fn.arguments : "";
    if (!call.started && call.name !== "") {
      call.started = true;
      this.closeText();
      this.emit("content_block_start", {
        type: "content_block_start",
        index: call.block,
        content_block: { type: "tool_use", id: call.id, name: call.name, input: {} },
      });
      const pending = call.pending.join("");
      call.pending = [];
      if (pending !== "") this.argumentDelta(call, pending);
    }
    if (args === "") return;
    if (call.started) this.argumentDelta(call, args);
    else call.pending.push(args);
  }

  private argumentDelta(call: TrackedCall, partial_json: string): void {
    this.emit("content_block_delta", {
      type: "content_block_delta",
      index: call.block,
      delta: { type: "input_json_delta", partial_json },
    });
  }

  finish(): void {
    this.closeText();
    let anyStarted = false;
    for (const call of this.calls.values()) {
      if (!call.started) continue;
      anyStarted = true;
      this.emit("content_block_stop", { type: "content_block_stop", index: call.block });
    }
    if (this.calls.size > 0 && !anyStarted && this.stopReason === "") {
      this.fail(NAMELESS_TOOL_TEXT);
      return;
    }
    if (this.stopReason === "" && anyStarted) this.stopReason = "tool_use";
    this.emit("message_delta", {
      type: "message_delta",
      delta: { stop_reason: this.stopReason || "end_turn" },
      usage: {
        input_tokens: Math.max(0, this.prompt - this.cached),
        output_tokens: this.completion,
        cache_read_input_tokens: this.cached,
      },
    });
    this.emit("message_stop", { type: "message_stop" });
  }

  fail(message: string): void {
    this.emit("error", { type: "error", error: { type: "error", message } });
  }
}

/**
 * The own server's answer bytes as message-event text, in the same order.
 * A failed read ends the events with an error ("Stopped." when the request
 * was aborted).
 */
export function completionStreamToMessageEvents(
  input: ReadableStream<Uint8Array>,
  signal?: AbortSignal,
): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  // Once the reader stops (it does after an error event), nothing more is queued.
  let cancelled = false;
  return new ReadableStream<Uint8Array>({
    async start(controller) {
      // The events of one input chunk go out as one piece: far fewer reads downstream.
      let pending: string[] = [];
      const flush = () => {
        if (pending.length === 0) return;
        if (!cancelled) controller.enqueue(encoder.encode(pending.join("")));
        pending = [];
      };
      const translation = new Translation((type, data) => {
        pending.push(`event: ${type}\ndata: ${JSON.stringify(data)}\n\n`);
      });
      translation.start();
      flush();
      if (signal?.aborted) {
        translation.fail("cancelled");
        input.cancel().catch(() => {});
      } else {
        try {
          await readDataLines(
            input,
            (payload) => {
              translation.chunk(payload);
              return !cancelled;
            },
            flush,
          );
          translation.finish();
        } catch {
          translation.fail(signal?.aborted ? STOPPED_TEXT : BROKEN_OFF_TEXT);
        }
      }
      flush();
      if (!cancelled) controller.close();
    },
    cancel() {
      cancelled = true;
    },
  });
}
