// A streamed answer from the user's own model server, through the native
// own-model commands. Every outcome reaches the caller as events, with
// exactly one "error" for a failure, and the request leaves the registry.
import { startRequest } from "../registry";
import { CANCELLED, type ModelEventReceiver, type ModelRequest, type ModelStreamEvent } from "../types";
import { ownModelAnswerBudget } from "./budgets";
import { toChatCompletionsBody } from "./chatCompletionsBody";
import { profileOfConfig, readOwnModelState, type OwnModelConfig, type OwnModelState } from "./ownModelConfig";
import type { OwnModelFinal } from "./ownModelChannel";
import { cancelNativelyOnAbort, runOwnModelBody } from "./ownModelRun";
import { endEvent } from "../stream/readMessageEvents";
import {
  CONTEXT_FULL_TEXT,
  NO_TOOLS_TEXT,
  NOT_CONNECTED_TEXT,
  refusalText,
  STATUS_UNREADABLE_TEXT,
  TOOL_LESS_NOTE,
} from "./texts";

/** A model connected without tools gets no tools and is told so, except by the connection check. */
export function withoutToolsWhereNeeded(request: ModelRequest, config: OwnModelConfig): ModelRequest {
  if (config.tools || !request.tools?.length || request.purpose === "check") return request;
  const system =
    typeof request.system === "string"
      ? request.system === ""
        ? TOOL_LESS_NOTE
        : `${request.system}\n\n${TOOL_LESS_NOTE}`
      : [...request.system, { type: "text" as const, text: TOOL_LESS_NOTE }];
  return { ...request, system, tools: undefined, toolChoice: undefined };
}

function refusalEvent(final: Extract<OwnModelFinal, { kind: "refused" }>, hasKey: boolean): ModelStreamEvent {
  const message =
    final.cause === "context_full"
      ? CONTEXT_FULL_TEXT
      : final.cause === "no_tools"
        ? NO_TOOLS_TEXT
        : refusalText(final.status, final.host, final.cause, hasKey);
  return { type: "error", message, status: final.status, cause: final.cause };
}

export async function streamOwnModel(request: ModelRequest, onEvent: ModelEventReceiver, signal?: AbortSignal): Promise<void> {
  const running = startRequest(request.requestId, signal);
  if (!running) {
    onEvent({ type: "error", message: CANCELLED });
    return;
  }
  const aborted = () => running.signal.aborted;
  let errorSent = false;
  const deliver = (event: ModelStreamEvent) => {
    if (errorSent) return;
    if (event.type === "error") errorSent = true;
    onEvent(event);
  };
  const fail = (message: string) => deliver({ type: "error", message: aborted() ? CANCELLED : message });
  const stopFollowing = cancelNativelyOnAbort(running);
  try {
    let state: OwnModelState;
    try {
      state = await readOwnModelState();
    } catch {
      fail(STATUS_UNREADABLE_TEXT);
      return;
    }
    if (aborted()) return fail(CANCELLED);
    const config = state?.config;
    if (!config) return fail(NOT_CONNECTED_TEXT);

    const sent = withoutToolsWhereNeeded(request, config);
    const body = toChatCompletionsBody(sent, profileOfConfig(config), ownModelAnswerBudget(request.maxTokens, config.context_window));
    const { result, final } = await runOwnModelBody(running, body, (event, closing) => {
      if (event.type !== "error") return deliver(event);
      const message =
        aborted() || closing?.kind === "cancelled" ? CANCELLED : closing?.kind === "failed" ? closing.message : event.message;
      deliver({ ...event, message });
    });
    if (errorSent) return;
    if (final.kind === "refused") return deliver(refusalEvent(final, state.has_key === true));
    if (final.kind === "failed") return fail(final.message);
    if (final.kind === "cancelled" || aborted()) return fail(CANCELLED);
    deliver(endEvent(result));
  } catch (e) {
    fail(e instanceof Error ? e.message : String(e));
  } finally {
    stopFollowing();
    running.release();
  }
}
