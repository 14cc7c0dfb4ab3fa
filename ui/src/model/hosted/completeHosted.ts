// A structured result from the hosted service's "/ingest": it runs the
// schema loop itself and answers with the object, the usage and the cost.
import { HOSTED_MODEL_IDS } from "../purposes";
import { newRequestId } from "../requestIds";
import { startRequest } from "../registry";
import { CANCELLED, type ModelMessage, type StructuredRequest, type StructuredResult } from "../types";
import { failureOf, hostedCall, notSignedIn } from "./hostedService";

/** Text contents as they are; of block lists only text and inline images travel. */
function ingestMessages(messages: ModelMessage[]): ModelMessage[] {
  return messages.map((m) =>
    typeof m.content === "string"
      ? m
      : {
          role: m.role,
          content: m.content.filter((b) => b.type === "text" || (b.type === "image" && b.source?.type === "base64")),
        },
  );
}

export function ingestBody(request: StructuredRequest): Record<string, unknown> {
  return {
    mode: "run",
    purpose: request.purpose,
    class: request.class,
    system: request.system,
    messages: ingestMessages(request.messages),
    tool: {
      name: request.tool.name,
      ...(request.tool.description !== undefined ? { description: request.tool.description } : {}),
      schema: request.tool.schema,
    },
    max_tokens: request.maxTokens,
    pages: Math.max(1, request.pages),
    ...(request.documentId !== undefined ? { document_id: request.documentId } : {}),
  };
}

const num = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export async function completeHosted(request: StructuredRequest, signal?: AbortSignal): Promise<StructuredResult> {
  const running = startRequest(newRequestId(), signal);
  if (!running) throw new Error(CANCELLED);
  try {
    const call = await hostedCall("/ingest");
    if (running.signal.aborted) throw new Error(CANCELLED);
    if (!call) throw notSignedIn();
    const response = await fetch(call.url, {
      method: "POST",
      headers: call.headers,
      body: JSON.stringify(ingestBody(request)),
      signal: running.signal,
    });
    if (!response.ok) throw await failureOf(response);
    const answer = (await response.json()) as { result?: unknown; usage?: Record<string, unknown> };
    const usage = answer?.usage ?? {};
    return {
      value: (answer?.result ?? {}) as Record<string, unknown>,
      usage: { inputTokens: num(usage.input_tokens), outputTokens: num(usage.output_tokens), costUsd: num(usage.cost_usd) },
      model: typeof usage.model === "string" && usage.model !== "" ? usage.model : HOSTED_MODEL_IDS[request.class],
    };
  } catch (e) {
    if (running.signal.aborted) throw new Error(CANCELLED);
    throw e;
  } finally {
    running.release();
  }
}
