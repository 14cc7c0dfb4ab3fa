// The connection check of the user's own model server: does it answer, does
// it call a tool, does it keep a message the size of a real conversation in
// view, and can it fill the reading schema. Nothing is thrown: every outcome
// is one of five states.
import { ownModelWindow } from "../foundation/native";
import { answerHasCodes, newCheckCode } from "./checkCodes";
import { checkState } from "./checkState";
import {
  ANSWER_PROMPT,
  ANSWER_USED_UP_TEXT,
  EMPTY_ANSWER_TEXT,
  LOST_IN_LONG_TEXT,
  NOTHING_KNOWN_TEXT,
  REPORT_TOOL,
  TOO_SLOW_FOR_LONG_TEXT,
  TOOL_PROMPT,
} from "./checkTexts";
import { LONG_MESSAGE_TOKENS, longMessage } from "./longMessage";
import { probeFailure, runProbe, type ProbeOutcome } from "./probe";
import { checkSampleRead } from "./sampleRead";
import type { OwnModelCheckResult } from "./types";

export const SHORT_PROBE_LIMIT_MS = 60_000;
export const LONG_PROBE_LIMIT_MS = 6 * 60_000;
/** A told window below this cannot hold the long message and an answer. */
export const WINDOW_THRESHOLD = 28048;
/** Tokens read that show the server took in (nearly) the whole long message. */
export const READ_THRESHOLD = Math.round(0.9 * LONG_MESSAGE_TOKENS);
/** Tokens used below this say the server counts oddly; the message's size is taken instead. */
const USED_COUNT_FLOOR = 12000;

const STOPPED: OwnModelCheckResult = { state: "stopped" };

export const isOllama = (baseUrl: string): boolean => /:11434(\/|$)/.test(baseUrl);

function toolsRefusedBy(probe: ProbeOutcome): boolean {
  const error = probe.error;
  if (probe.timedOut || !error) return false;
  if (error.cause === "no_tools") return true;
  return !error.cause && (error.status === 400 || error.status === 422);
}

function looksTooLarge(probe: ProbeOutcome): boolean {
  const error = probe.error;
  if (!error || probe.timedOut) return false;
  return error.cause === "context_full" || error.status === 413 || /too large|context window/i.test(error.message);
}

async function serverWindow(): Promise<number | null> {
  try {
    const window = await ownModelWindow();
    return typeof window === "number" && Number.isFinite(window) && window > 0 ? window : null;
  } catch {
    return null;
  }
}

export async function checkOwnModel(baseUrl: string, knownWindow: number | null): Promise<OwnModelCheckResult> {
  checkState.stopRequested = false;
  const started = Date.now();
  const ollama = isOllama(baseUrl);
  const stopped = () => checkState.stopRequested;

  const answers = await runProbe({ prompt: ANSWER_PROMPT, maxTokens: 1024, limitMs: SHORT_PROBE_LIMIT_MS });
  if (stopped()) return STOPPED;
  const answerFailure = probeFailure(answers);
  if (answerFailure !== null) return { state: "failed", reason: answerFailure };
  if (answers.text.trim() === "") return { state: "failed", reason: EMPTY_ANSWER_TEXT };

  const tools = await runProbe({ prompt: TOOL_PROMPT, tools: [REPORT_TOOL], maxTokens: 2048, limitMs: SHORT_PROBE_LIMIT_MS });
  if (stopped()) return STOPPED;
  const toolsRefused = toolsRefusedBy(tools);
  const toolFailure = probeFailure(tools);
  if (!toolsRefused && toolFailure !== null) return { state: "failed", reason: toolFailure, toolsRefused };
  const toolsWork = !toolsRefused && tools.toolCalls.includes(REPORT_TOOL.name);

  const codes = [newCheckCode(), newCheckCode()];
  const long = await runProbe({ prompt: longMessage(codes[0], codes[1]), maxTokens: 2048, limitMs: LONG_PROBE_LIMIT_MS });
  if (stopped()) return STOPPED;
  if (long.timedOut) return { state: "failed", reason: TOO_SLOW_FOR_LONG_TEXT, toolsRefused };

  const told = await serverWindow();
  if (stopped()) return STOPPED;
  if (looksTooLarge(long)) return { state: "context_too_small", ollama, window: told, toolsRefused };
  const longFailure = probeFailure(long);
  if (longFailure !== null) return { state: "failed", reason: longFailure, toolsRefused, ...(told !== null ? { window: told } : {}) };

  if (!answerHasCodes(long.text, codes)) {
    const failed = (reason: string): OwnModelCheckResult => ({ state: "failed", reason, toolsRefused, ...(told !== null ? { window: told } : {}) });
    const tooSmall: OwnModelCheckResult = { state: "context_too_small", ollama, window: told, toolsRefused };
    if (long.end?.stop_reason === "max_tokens") return failed(ANSWER_USED_UP_TEXT);
    if (told !== null) return told < WINDOW_THRESHOLD ? tooSmall : failed(LOST_IN_LONG_TEXT);
    const read = (long.end?.input_tokens ?? 0) + (long.end?.cache_read_input_tokens ?? 0);
    if (read >= READ_THRESHOLD) return failed(LOST_IN_LONG_TEXT);
    return read > 0 ? tooSmall : failed(NOTHING_KNOWN_TEXT);
  }

  const used = (long.end?.input_tokens ?? 0) + (long.end?.cache_read_input_tokens ?? 0) + (long.end?.output_tokens ?? 0);
  const window = Math.max(told ?? 0, knownWindow ?? 0, used >= USED_COUNT_FLOOR ? used : LONG_MESSAGE_TOKENS);

  const reads = await checkSampleRead(toolsWork);
  if (stopped()) return STOPPED;
  const seconds = Math.round((Date.now() - started) / 1000);
  const withReads = reads ? { reads } : {};
  return toolsWork
    ? { state: "ready", seconds, window, ...withReads }
    : { state: "chat_only", seconds, window, refused: toolsRefused, ollama, ...withReads };
}
