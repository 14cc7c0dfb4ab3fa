// A streamed answer from the hosted service's "/chat", which already speaks
// the message-event stream.
import { HOSTED_MODEL_IDS, CLASS_EFFORTS } from "../purposes";
import { startRequest } from "../registry";
import { endEvent, readMessageEvents } from "../stream/readMessageEvents";
import { CANCELLED, type ModelEventReceiver, type ModelRequest, type ModelStreamEvent } from "../types";
import { failureOf, hostedCall, NOT_SET_UP_TEXT } from "./hostedService";

/** The purposes the service tells apart; everything else counts as chat. */
const ORIGINS = new Set(["chat", "wrap", "title", "condense", "recap", "quickask", "critique"]);

export const hostedOrigin = (purpose: string): string => (ORIGINS.has(purpose) ? purpose : "chat");

export function hostedChatBody(request: ModelRequest): Record<string, unknown> {
  const origin = hostedOrigin(request.purpose);
  return {
    model: HOSTED_MODEL_IDS[request.class],
    messages: request.messages,
    system: request.system,
    tools: request.tools ?? [],
    max_tokens: request.maxTokens,
    effort: request.effort ?? CLASS_EFFORTS[request.class],
    client_thinking: origin === "chat",
    client_fallbacks: origin === "chat",
  };
}

const messageOf = (e: unknown): string => (e instanceof Error ? e.message : typeof e === "string" ? e : "Something went wrong");

export async function streamHostedModel(request: ModelRequest, onEvent: ModelEventReceiver, signal?: AbortSignal): Promise<void> {
  const running = startRequest(request.requestId, signal);
  if (!running) {
    onEvent({ type: "error", message: CANCELLED });
    return;
  }
  let errorSent = false;
  const deliver = (event: ModelStreamEvent) => {
    if (errorSent) return;
    if (event.type === "error") errorSent = true;
    onEvent(event);
  };
  const fail = (message: string) => deliver({ type: "error", message: running.signal.aborted ? CANCELLED : message });
  try {
    const call = await hostedCall("/chat", {
      "X-Zelt-Request-Id": request.requestId,
      "X-Zelt-Origin": hostedOrigin(request.purpose),
    });
    if (running.signal.aborted) return fail(CANCELLED);
    if (!call) return fail(NOT_SET_UP_TEXT);
    let response: Response;
    try {
      response = await fetch(call.url, {
        method: "POST",
        headers: call.headers,
        body: JSON.stringify(hostedChatBody(request)),
        signal: running.signal,
      });
    } catch (e) {
      return fail(messageOf(e));
    }
    if (!response.ok || !response.body) return fail((await failureOf(response)).message);
    let result;
    try {
      result = await readMessageEvents(response.body, deliver);
    } catch (e) {
      return fail(messageOf(e));
    }
    if (running.signal.aborted) return fail(CANCELLED);
    if (result.errored) return;
    deliver(endEvent(result));
  } catch (e) {
    fail(messageOf(e));
  } finally {
    running.release();
  }
}
