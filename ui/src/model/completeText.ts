// One short text from a model: a single user message, no tools.
import { profileOf } from "./purposes";
import { newRequestId } from "./requestIds";
import type { ModelClass, ModelProvider, ModelRequest } from "./types";

export const CUT_OFF_TEXT = "the answer was cut off at its length limit";
export const EMPTY_ANSWER_TEXT = "the answer came back empty";

export interface TextAsk {
  purpose: string;
  class?: ModelClass;
  effort?: string;
  system: ModelRequest["system"];
  user: string;
  /** The answer limit in tokens (default 1024). */
  maxTokens?: number;
  /** A cut-off or blank answer is a failure, not a result. */
  strict?: boolean;
}

export async function completeText(provider: ModelProvider, ask: TextAsk, signal?: AbortSignal): Promise<string> {
  const profile = profileOf(ask.purpose);
  const request: ModelRequest = {
    purpose: ask.purpose,
    class: ask.class ?? profile.class,
    effort: ask.effort ?? profile.effort,
    system: ask.system,
    messages: [{ role: "user", content: ask.user }],
    tools: [],
    maxTokens: ask.maxTokens ?? 1024,
    requestId: newRequestId(),
  };
  const pieces: string[] = [];
  let failure: string | null = null;
  let stopReason = "";
  await provider.stream(
    request,
    (event) => {
      if (event.type === "text_delta") pieces.push(event.text);
      else if (event.type === "error" && failure === null) failure = event.message;
      else if (event.type === "end") stopReason = event.stop_reason;
    },
    signal,
  );
  if (failure !== null) throw new Error(failure);
  const text = pieces.join("");
  if (ask.strict && stopReason === "max_tokens") throw new Error(CUT_OFF_TEXT);
  if (ask.strict && text.trim() === "") throw new Error(EMPTY_ANSWER_TEXT);
  return text;
}
