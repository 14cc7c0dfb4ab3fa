// One probe of the connection check: a single request through the own route
// under the checking purpose (so a model saved without tools still gets the
// probe's tools), its events collected, and a time limit that cancels it.
import { streamOwnModel } from "../model/own/streamOwnModel";
import { profileOf } from "../model/purposes";
import { cancelModelRequest } from "../model/registry";
import { CANCELLED, type EndCounts, type ModelStreamEvent, type ModelTool } from "../model/types";
import { checkState, nextProbeRequestId } from "./checkState";
import { PROBE_SYSTEM, TOO_SLOW_TEXT } from "./checkTexts";

export const CHECK_PURPOSE = "check";

export interface ProbeAsk {
  prompt: string;
  tools?: ModelTool[];
  maxTokens: number;
  limitMs: number;
}

export interface ProbeOutcome {
  /** Every text delta, joined. */
  text: string;
  toolCalls: string[];
  error: Extract<ModelStreamEvent, { type: "error" }> | null;
  end: EndCounts | null;
  timedOut: boolean;
}

export async function runProbe(ask: ProbeAsk): Promise<ProbeOutcome> {
  const requestId = nextProbeRequestId();
  const outcome: ProbeOutcome = { text: "", toolCalls: [], error: null, end: null, timedOut: false };
  const pieces: string[] = [];
  checkState.probeInFlight = requestId;
  const timer = setTimeout(() => {
    outcome.timedOut = true;
    cancelModelRequest(requestId);
  }, ask.limitMs);
  try {
    await streamOwnModel(
      {
        purpose: CHECK_PURPOSE,
        class: profileOf(CHECK_PURPOSE).class,
        system: PROBE_SYSTEM,
        messages: [{ role: "user", content: ask.prompt }],
        tools: ask.tools ?? [],
        maxTokens: ask.maxTokens,
        requestId,
      },
      (event) => {
        if (event.type === "text_delta") pieces.push(event.text);
        else if (event.type === "tool_use") outcome.toolCalls.push(event.name);
        else if (event.type === "error") outcome.error ??= event;
        else if (event.type === "end") {
          const { type: _end, ...counts } = event;
          outcome.end = counts;
        }
      },
    );
  } finally {
    clearTimeout(timer);
    if (checkState.probeInFlight === requestId) checkState.probeInFlight = null;
  }
  outcome.text = pieces.join("");
  return outcome;
}

/** Why the probe failed, or null: a stop is no failure of the model's. */
export function probeFailure(outcome: ProbeOutcome): string | null {
  if (outcome.timedOut) return TOO_SLOW_TEXT;
  if (outcome.error && outcome.error.message !== CANCELLED) return outcome.error.message;
  return null;
}
