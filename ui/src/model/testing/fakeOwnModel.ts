// A scripted own model server behind the fake bridge, for every test that
// talks to a model by the own route. It answers `own_model_status` with a
// given configuration and each `own_model_stream` with the next scripted
// chat-completions answer, sent over the call's channel in the pieces the
// script chooses and closed the way the script says. `own_model_cancel` ends
// the running answer as "cancelled", or (for an id not running) makes a later
// stream under that id end at once, as the native side does.
import type { FakeBridge } from "../../foundation/native/fakeBridge";
import type { OwnModelConfig, OwnModelState } from "../own/ownModelConfig";
import type { OwnModelFinal } from "../own/ownModelChannel";

export interface ScriptedToolCall {
  /** Omitted: the server sends no id. */
  id?: string;
  name: string;
  arguments: string;
  /** The piece that first carries the name (0 = with the first piece). */
  nameInPiece?: number;
  /** Offsets at which the argument text is cut into pieces. */
  splitAt?: number[];
  /** The call's `index` in the stream (default: its place in the list). */
  index?: number;
}

export type ScriptedEnding = OwnModelFinal | { kind: "reject"; message: string };

export interface ScriptedAnswer {
  /** Taken only by a request whose system text contains this (or matches it). */
  when?: string | RegExp;
  /** Text pieces, one delta each. */
  text?: string[];
  toolCalls?: ScriptedToolCall[];
  finishReason?: string | null;
  usage?: { prompt: number; completion: number; cached?: number };
  /** The whole answer body instead of one built from the fields above. */
  raw?: string;
  /** Channel chunks of this many characters (default: one per line of the answer). */
  chunkSize?: number;
  /** Sent last (default "finished"). */
  end?: ScriptedEnding;
  /** Keeps the answer running after its chunks until it is cancelled. */
  hold?: boolean;
}

export interface RecordedRequest {
  requestId: string;
  body: any;
}

export interface FakeOwnModelOptions {
  /** The saved configuration (null: none), or a text `own_model_status` rejects with. */
  config?: Partial<OwnModelConfig> | null;
  statusFailure?: string;
}

export const DEFAULT_FAKE_CONFIG: OwnModelConfig = {
  base_url: "http://127.0.0.1:11434/v1",
  model: "scripted-model",
  max_tokens_field: "max_tokens",
  context_window: 16384,
  vision: false,
  tools: true,
  last_check: null,
};

const data = (value: unknown) => `data: ${JSON.stringify(value)}\n\n`;

function cutAt(text: string, offsets: number[] = []): string[] {
  const pieces: string[] = [];
  let start = 0;
  for (const offset of [...offsets].sort((a, b) => a - b)) {
    if (offset <= start || offset >= text.length) continue;
    pieces.push(text.slice(start, offset));
    start = offset;
  }
  pieces.push(text.slice(start));
  return pieces;
}

/** The chat-completions answer body of a script. */
export function scriptedBody(answer: ScriptedAnswer): string {
  if (answer.raw !== undefined) return answer.raw;
  const out: string[] = [];
  const chunk = (delta: unknown, finish: string | null = null) =>
    out.push(data({ id: "chatcmpl-1", object: "chat.completion.chunk", choices: [{ index: 0, delta, finish_reason: finish }] }));
  for (const piece of answer.text ?? []) chunk({ content: piece });
  (answer.toolCalls ?? []).forEach((call, place) => {
    const index = call.index ?? place;
    const pieces = cutAt(call.arguments, call.splitAt);
    const nameAt = call.nameInPiece ?? 0;
    const count = Math.max(pieces.length, nameAt + 1);
    for (let i = 0; i < count; i++) {
      const fn: Record<string, string> = { arguments: pieces[i] ?? "" };
      if (i === nameAt && call.name !== "") fn.name = call.name;
      const entry: Record<string, unknown> = { index, function: fn };
      if (i === 0 && call.id !== undefined) entry.id = call.id;
      if (i === 0) entry.type = "function";
      chunk({ tool_calls: [entry] });
    }
  });
  if (answer.finishReason !== undefined && answer.finishReason !== null) chunk({}, answer.finishReason);
  if (answer.usage) {
    out.push(
      data({
        id: "chatcmpl-1",
        choices: [],
        usage: {
          prompt_tokens: answer.usage.prompt,
          completion_tokens: answer.usage.completion,
          total_tokens: answer.usage.prompt + answer.usage.completion,
          prompt_tokens_details: { cached_tokens: answer.usage.cached ?? 0 },
        },
      }),
    );
  }
  out.push("data: [DONE]\n\n");
  return out.join("");
}

function chunksOf(body: string, size?: number): string[] {
  if (!size || size <= 0) return body.split(/(?<=\n\n)/).filter((c) => c !== "");
  const chunks: string[] = [];
  for (let i = 0; i < body.length; i += size) chunks.push(body.slice(i, i + size));
  return chunks;
}

function systemTextOf(body: any): string {
  const first = Array.isArray(body?.messages) ? body.messages[0] : undefined;
  return first?.role === "system" && typeof first.content === "string" ? first.content : "";
}

const matches = (when: string | RegExp, text: string) => (typeof when === "string" ? text.includes(when) : when.test(text));

export class FakeOwnModel {
  readonly requests: RecordedRequest[] = [];
  readonly cancels: string[] = [];
  private queue: ScriptedAnswer[] = [];
  private running = new Map<string, () => void>();
  private cancelledEarly: string[] = [];
  config: OwnModelConfig | null;
  statusFailure: string | undefined;
  /** Whether a key is stored with the configuration. */
  hasKey = false;

  constructor(
    private readonly bridge: FakeBridge,
    options: FakeOwnModelOptions = {},
  ) {
    this.config = options.config === null ? null : { ...DEFAULT_FAKE_CONFIG, ...(options.config ?? {}) };
    this.statusFailure = options.statusFailure;
    bridge.on("own_model_status", (): OwnModelState => {
      if (this.statusFailure !== undefined) throw this.statusFailure;
      return { config: this.config, has_key: this.hasKey };
    });
    bridge.on("own_model_stream", (args, call) => this.serve(args, call));
    bridge.on("own_model_cancel", (args: { requestId: string }) => {
      this.cancels.push(args.requestId);
      const stop = this.running.get(args.requestId);
      if (stop) stop();
      else this.cancelledEarly = [...this.cancelledEarly.filter((id) => id !== args.requestId), args.requestId].slice(-64);
      return null;
    });
  }

  /** Queues answers, taken in order (a `when` answer only by a request it matches). */
  answer(...answers: ScriptedAnswer[]): this {
    this.queue.push(...answers);
    return this;
  }

  /** How many own_model_stream calls have been made. */
  get streamCount(): number {
    return this.bridge.callsOf("own_model_stream").length;
  }

  private take(body: unknown): ScriptedAnswer {
    const system = systemTextOf(body);
    let at = this.queue.findIndex((a) => a.when !== undefined && matches(a.when, system));
    if (at < 0) at = this.queue.findIndex((a) => a.when === undefined);
    if (at < 0) throw new Error("The scripted model has no answer left for this request");
    return this.queue.splice(at, 1)[0];
  }

  private async serve(args: { args: { request_id: string; body: unknown } }, call: Parameters<FakeBridge["channelOf"]>[0]) {
    const { request_id: requestId, body } = args.args;
    this.requests.push({ requestId, body });
    const channel = this.bridge.channelOf(call);
    if (this.cancelledEarly.includes(requestId)) {
      this.cancelledEarly = this.cancelledEarly.filter((id) => id !== requestId);
      channel.send({ kind: "cancelled" });
      return null;
    }
    const answer = this.take(body);
    let cancelled = false;
    let release: () => void = () => {};
    const stopped = new Promise<void>((resolve) => (release = resolve));
    this.running.set(requestId, () => {
      cancelled = true;
      release();
    });
    try {
      for (const text of chunksOf(scriptedBody(answer), answer.chunkSize)) {
        // Each piece in its own turn, so a caller can stop the answer half-way.
        await Promise.resolve();
        if (cancelled) break;
        channel.send({ kind: "chunk", text });
      }
      if (answer.hold && !cancelled) await stopped;
      if (cancelled) {
        channel.send({ kind: "cancelled" });
        return null;
      }
      const end = answer.end ?? { kind: "finished" };
      if (end.kind === "reject") throw end.message;
      channel.send(end);
      return null;
    } finally {
      this.running.delete(requestId);
    }
  }
}

/** A scripted own model on the fake bridge. */
export function fakeOwnModel(bridge: FakeBridge, options: FakeOwnModelOptions = {}): FakeOwnModel {
  return new FakeOwnModel(bridge, options);
}
