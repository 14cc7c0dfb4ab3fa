// One structured attempt on the own server: the body streamed under a fresh
// request id and gathered back into a chat-completions answer.
import { newRequestId } from "../requestIds";
import { startRequest } from "../registry";
import { OwnServerRefusal } from "../structured/errors";
import { CANCELLED } from "../types";
import { cancelNativelyOnAbort, runOwnModelBody } from "./ownModelRun";
import { refusalText, STRUCTURED_CONTEXT_FULL_TEXT, STRUCTURED_NO_TOOLS_TEXT } from "./texts";

export interface CompletionToolCall {
  id?: string;
  function: { name: string; arguments: unknown };
}

export interface CompletionAnswer {
  choices: { finish_reason: string; message: { content: unknown; tool_calls?: CompletionToolCall[] } }[];
  usage: { prompt_tokens: number; completion_tokens: number };
  model?: string;
}

const FINISH_BACK: Readonly<Record<string, string>> = { max_tokens: "length", tool_use: "tool_calls" };

export async function completeOwnModelOnce(body: Record<string, unknown>, signal?: AbortSignal): Promise<CompletionAnswer> {
  const running = startRequest(newRequestId(), signal);
  if (!running) throw new Error(CANCELLED);
  const stopFollowing = cancelNativelyOnAbort(running);
  try {
    const texts: string[] = [];
    const calls: CompletionToolCall[] = [];
    let failure: string | null = null;
    const { result, final } = await runOwnModelBody(
      running,
      { ...body, stream: true, stream_options: { include_usage: true } },
      (event) => {
        if (event.type === "text_delta") texts.push(event.text);
        else if (event.type === "tool_use") calls.push({ id: event.id, function: { name: event.name, arguments: JSON.stringify(event.input) } });
        else if (event.type === "error" && failure === null) failure = event.message;
      },
    );
    if (running.signal.aborted || final.kind === "cancelled") throw new Error(CANCELLED);
    if (final.kind === "refused") {
      const message =
        final.cause === "context_full"
          ? STRUCTURED_CONTEXT_FULL_TEXT
          : final.cause === "no_tools"
            ? STRUCTURED_NO_TOOLS_TEXT
            : refusalText(final.status, final.host, final.cause);
      throw new OwnServerRefusal(message, final.status, final.cause);
    }
    if (final.kind === "failed") throw new Error(final.message);
    if (failure !== null) throw new Error(failure);
    const message: CompletionAnswer["choices"][number]["message"] = { content: texts.join("") };
    if (calls.length > 0) message.tool_calls = calls;
    return {
      choices: [{ finish_reason: FINISH_BACK[result.stopReason] ?? "stop", message }],
      usage: { prompt_tokens: result.inputTokens, completion_tokens: result.outputTokens },
    };
  } catch (e) {
    if (running.signal.aborted) throw new Error(CANCELLED);
    throw e;
  } finally {
    stopFollowing();
    running.release();
  }
}
