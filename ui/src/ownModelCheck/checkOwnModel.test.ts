// The connection check against a scripted own model server: each of the five
// states, the probes as the server receives them, the limits and a stop.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../foundation/native/fakeBridge";
import { refusalText } from "../model/own/texts";
import { resetModelRequestsForTests, runningModelRequestCount } from "../model/registry";
import { fakeOwnModel, type FakeOwnModel, type ScriptedAnswer } from "../model/testing/fakeOwnModel";
import { newCheckCode, setCheckCodeRandomForTests } from "./checkCodes";
import { checkOwnModel, LONG_PROBE_LIMIT_MS, SHORT_PROBE_LIMIT_MS } from "./checkOwnModel";
import { stopOwnModelCheck } from "./checkState";
import * as C from "./checkTexts";
import * as D from "./describeTexts";
import { describeOwnModelCheck } from "./describeOwnModelCheck";
import { longMessage } from "./longMessage";
import { SAMPLE_READ_LIMIT_MS } from "./sampleRead";
import { ownModelSettingsFromCheck } from "./settingsFromCheck";
import type { OwnModelCheckResult } from "./types";

const OWN_SERVER = "http://127.0.0.1:8080/v1";
const OLLAMA = "http://127.0.0.1:11434/v1";
const DRAWS = [0.5, 0.25, 0.1, 0.9, 0, 0.999];

let bridge: FakeBridge;
let model: FakeOwnModel;
let codes: string[];
let told: number | null | "fails";

/** The codes the check will draw: the same draws, replayed. */
function seedCodes(): string[] {
  const replay = () => {
    let i = 0;
    return () => DRAWS[i++ % DRAWS.length];
  };
  setCheckCodeRandomForTests(replay());
  const drawn = [newCheckCode(), newCheckCode()];
  setCheckCodeRandomForTests(replay());
  return drawn;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"], now: Date.UTC(2026, 11, 16, 9) });
  bridge = installFakeBridge();
  model = fakeOwnModel(bridge, { config: { base_url: OWN_SERVER } });
  told = null;
  bridge.on("own_model_window", () => {
    if (told === "fails") throw "The server did not say.";
    return told;
  });
  resetModelRequestsForTests();
  codes = seedCodes();
});
afterEach(() => {
  uninstallFakeBridge();
  setCheckCodeRandomForTests(null);
  vi.useRealTimers();
  expect(runningModelRequestCount()).toBe(0);
});

const answersOk: ScriptedAnswer = { text: ["OK"], finishReason: "stop", usage: { prompt: 40, completion: 1 } };
const reports: ScriptedAnswer = { toolCalls: [{ id: "c1", name: "report", arguments: '{"status":"ok"}' }], finishReason: "tool_calls" };
const refused = (status: number, cause: "no_tools" | "context_full" | null): ScriptedAnswer => ({
  end: { kind: "refused", status, host: "127.0.0.1:8080", cause },
});
const saysBack = (text: string, prompt?: number, finishReason = "stop"): ScriptedAnswer => ({
  text: [text],
  finishReason,
  ...(prompt !== undefined ? { usage: { prompt, completion: 12 } } : {}),
});
const SAMPLE = { sections: [{ title: "Troubleshooting", page_start: 1, page_end: 2, kind: "troubleshooting" }], notable: [], question_candidates: [], stubs: [] };
const sampleByTool: ScriptedAnswer = { toolCalls: [{ name: "emit", arguments: JSON.stringify(SAMPLE) }], finishReason: "tool_calls" };
const sampleAsJson: ScriptedAnswer = { text: [JSON.stringify(SAMPLE)], finishReason: "stop" };

const bothCodes = () => codes.join(" ");
const missed = "I could not find any codes.";
const settle = () => new Promise<void>((resolve) => setImmediate(resolve));
async function untilStreams(n: number) {
  for (let i = 0; i < 1000 && model.streamCount < n; i++) await settle();
  expect(model.streamCount).toBe(n);
}

interface Scenario {
  name: string;
  baseUrl?: string;
  window?: number | null | "fails";
  known?: number | null;
  answers: () => ScriptedAnswer[];
  result: OwnModelCheckResult;
  text?: string;
}

const readOk = { outcome: "ok", figures: "skipped_no_vision" } as const;
const sampleNote = D.SAMPLE_READ_OK_NOTE + D.NO_VISION_NOTE + D.READING_QUALITY_NOTE;

const scenarios: Scenario[] = [
  {
    name: "a server on port 11434 that refuses tools is chat only, with the port-11434 text",
    baseUrl: OLLAMA,
    answers: () => [answersOk, refused(400, "no_tools"), saysBack(bothCodes(), 25000), sampleAsJson],
    result: { state: "chat_only", seconds: 0, window: 25012, refused: true, ollama: true, reads: readOk },
    text: D.CHAT_ONLY_OLLAMA_TEXT + sampleNote,
  },
  {
    name: "another server refusing tools by status 422 is chat only, with its own text",
    answers: () => [answersOk, refused(422, null), saysBack(bothCodes(), 25000), sampleAsJson],
    result: { state: "chat_only", seconds: 0, window: 25012, refused: true, ollama: false, reads: readOk },
    text: D.CHAT_ONLY_REFUSED_TEXT + sampleNote,
  },
  {
    name: "a model that answers the tool probe in text is chat only, tools not called",
    answers: () => [answersOk, saysBack("Status: ok"), saysBack(bothCodes(), 25000), sampleAsJson],
    result: { state: "chat_only", seconds: 0, window: 25012, refused: false, ollama: false, reads: readOk },
    text: D.CHAT_ONLY_NOT_CALLED_TEXT + sampleNote,
  },
  {
    name: "both codes given back in lower case, with a Unicode hyphen and extra spaces, pass",
    answers: () => [answersOk, reports, saysBack(`  ${codes[0].toLowerCase().replace("-", " \u2010 ")}   ${codes[1].toLowerCase()}  `, 24500), sampleByTool],
    result: { state: "ready", seconds: 0, window: 24512, reads: readOk },
    text: D.READY_LEAD + "0 seconds" + D.READY_REST_OWN_ONLY + sampleNote,
  },
  {
    name: "8,000 tokens used and no told window store a window of 24,000",
    answers: () => [answersOk, reports, saysBack(bothCodes(), 7988), sampleByTool],
    result: { state: "ready", seconds: 0, window: 24000, reads: readOk },
  },
  {
    name: "the window is the largest of the told, the known and the used",
    window: 65536,
    known: 131072,
    answers: () => [answersOk, reports, saysBack(bothCodes(), 25000), sampleByTool],
    result: { state: "ready", seconds: 0, window: 131072, reads: readOk },
  },
  {
    name: "a told window of 16,384 with the codes missed is too small",
    window: 16384,
    answers: () => [answersOk, reports, saysBack(missed, 16000)],
    result: { state: "context_too_small", ollama: false, window: 16384, toolsRefused: false },
    text: D.TOO_SMALL_SERVER_LEAD + " (16,384 tokens)" + D.TOO_SMALL_SERVER_REST,
  },
  {
    name: "a told window of 32,768 with the codes missed could not find what was in it",
    window: 32768,
    answers: () => [answersOk, reports, saysBack(missed, 25000)],
    result: { state: "failed", reason: C.LOST_IN_LONG_TEXT, toolsRefused: false, window: 32768 },
    text: C.LOST_IN_LONG_TEXT,
  },
  {
    name: "no told window and 20,000 tokens read is too small",
    answers: () => [answersOk, reports, saysBack(missed, 20000)],
    result: { state: "context_too_small", ollama: false, window: null, toolsRefused: false },
    text: D.TOO_SMALL_SERVER_LEAD + D.TOO_SMALL_SERVER_REST,
  },
  {
    name: "no told window and 22,000 tokens read could not find what was in it",
    window: "fails",
    answers: () => [answersOk, reports, saysBack(missed, 22000)],
    result: { state: "failed", reason: C.LOST_IN_LONG_TEXT, toolsRefused: false },
  },
  {
    name: "no told window and no count is the long failure",
    answers: () => [answersOk, reports, saysBack(missed)],
    result: { state: "failed", reason: C.NOTHING_KNOWN_TEXT, toolsRefused: false },
  },
  {
    name: "an answer cut at its limit before the codes",
    window: 32768,
    answers: () => [answersOk, reports, saysBack("The first code is", 25000, "length")],
    result: { state: "failed", reason: C.ANSWER_USED_UP_TEXT, toolsRefused: false, window: 32768 },
  },
  {
    name: "a long message refused as too large on an Ollama port is too small, with the Ollama text",
    baseUrl: OLLAMA,
    window: 8192,
    answers: () => [answersOk, refused(400, "no_tools"), refused(400, "context_full")],
    result: { state: "context_too_small", ollama: true, window: 8192, toolsRefused: true },
    text: D.TOO_SMALL_OLLAMA_LEAD + " (8,192 tokens)" + D.TOO_SMALL_OLLAMA_REST,
  },
  {
    name: "a long message refused with 413 is too small",
    answers: () => [answersOk, reports, refused(413, null)],
    result: { state: "context_too_small", ollama: false, window: null, toolsRefused: false },
  },
  {
    name: "an empty answer to the first probe fails",
    answers: () => [saysBack("  \n ")],
    result: { state: "failed", reason: C.EMPTY_ANSWER_TEXT },
    text: C.EMPTY_ANSWER_TEXT,
  },
  {
    name: "a refused first probe fails with the refusal's sentence",
    answers: () => [refused(401, null)],
    result: { state: "failed", reason: refusalText(401, "127.0.0.1:8080") },
  },
  {
    name: "a tool probe that fails otherwise fails the check",
    answers: () => [answersOk, refused(500, null)],
    result: { state: "failed", reason: refusalText(500, "127.0.0.1:8080"), toolsRefused: false },
  },
];

describe("checkOwnModel", () => {
  it.each(scenarios)("$name", async (s) => {
    told = s.window === undefined ? null : s.window;
    model.answer(...s.answers());
    const result = await checkOwnModel(s.baseUrl ?? OWN_SERVER, s.known ?? null);
    expect(result).toEqual(s.result);
    if (s.text !== undefined) expect(describeOwnModelCheck(result)).toBe(s.text);
    expect(bridge.callsOf("own_model_set_config")).toHaveLength(0);
  });

  it("sends the three probes by the own route, under check ids, with their tools even to a model saved without tools", async () => {
    model.config = { ...model.config!, tools: false };
    model.answer(answersOk, reports, saysBack(bothCodes(), 25000), sampleAsJson);
    const result = await checkOwnModel(OWN_SERVER, null);
    expect(result.state).toBe("ready");
    const [first, second, third, sample] = model.requests;
    const ids = model.requests.slice(0, 3).map((r) => r.requestId);
    expect(ids).toEqual(ids.map(() => expect.stringMatching(/^own-model-check-1797411600000-\d+$/)));
    expect(new Set(ids).size).toBe(3);
    expect(first.body).toMatchObject({ messages: [{ role: "system", content: C.PROBE_SYSTEM }, { role: "user", content: C.ANSWER_PROMPT }], max_tokens: 1024 });
    expect(first.body).not.toHaveProperty("tools");
    expect(second.body).toMatchObject({
      messages: [{ role: "system", content: C.PROBE_SYSTEM }, { role: "user", content: C.TOOL_PROMPT }],
      tools: [{ type: "function", function: { name: "report", description: C.REPORT_TOOL.description, parameters: C.REPORT_TOOL.input_schema } }],
      max_tokens: 2048,
    });
    expect(third.body).toMatchObject({ messages: [{}, { role: "user", content: longMessage(codes[0], codes[1]) }], max_tokens: 2048 });
    // Tools worked in the probe, so the sample read forces its emit call.
    expect(sample.body.tool_choice).toEqual({ type: "function", function: { name: "emit" } });
  });

  it.each<[string, ScriptedAnswer[], number, number, OwnModelCheckResult]>([
    ["the first probe's time-out", [{ text: ["O"], hold: true }], 1, SHORT_PROBE_LIMIT_MS, { state: "failed", reason: C.TOO_SLOW_TEXT }],
    ["the tool probe's time-out", [answersOk, { hold: true }], 2, SHORT_PROBE_LIMIT_MS, { state: "failed", reason: C.TOO_SLOW_TEXT, toolsRefused: false }],
    ["the long probe's time-out", [answersOk, refused(400, "no_tools"), { hold: true }], 3, LONG_PROBE_LIMIT_MS, { state: "failed", reason: C.TOO_SLOW_FOR_LONG_TEXT, toolsRefused: true }],
  ])("%s fails with its text", async (_, answers, streams, limit, expected) => {
    model.answer(...answers);
    const check = checkOwnModel(OWN_SERVER, null);
    await untilStreams(streams);
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(model.cancels).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(await check).toEqual(expected);
    expect(model.cancels).toEqual([model.requests[streams - 1].requestId]);
  });

  it("a stop during the long probe gives stopped: no sample read, the configuration untouched", async () => {
    const before = { ...model.config! };
    model.answer(answersOk, reports, { text: ["AB"], hold: true }, sampleByTool);
    const check = checkOwnModel(OWN_SERVER, 32768);
    await untilStreams(3);
    stopOwnModelCheck();
    const result = await check;
    expect(result).toEqual({ state: "stopped" });
    expect(describeOwnModelCheck(result)).toBe(D.STOPPED_TEXT);
    expect(model.cancels).toEqual([model.requests[2].requestId]);
    expect(model.streamCount).toBe(3);
    expect(bridge.callsOf("own_model_window")).toHaveLength(0);
    expect(bridge.callsOf("own_model_set_config")).toHaveLength(0);
    expect(model.config).toEqual(before);
    expect(ownModelSettingsFromCheck(result, before)).toEqual({ context_window: before.context_window, tools: before.tools });
  });

  it("a stop during the sample read gives stopped, and a new check starts afresh", async () => {
    model.answer(answersOk, reports, saysBack(bothCodes(), 25000), { hold: true });
    const check = checkOwnModel(OWN_SERVER, null);
    await untilStreams(4);
    stopOwnModelCheck();
    expect(await check).toEqual({ state: "stopped" });

    codes = seedCodes();
    model.answer(answersOk, reports, saysBack(bothCodes(), 25000), sampleByTool);
    expect((await checkOwnModel(OWN_SERVER, null)).state).toBe("ready");
  });

  it("a sample read that takes four minutes is noted, and the check is still ready", async () => {
    model.answer(answersOk, reports, saysBack(bothCodes(), 25000), { hold: true });
    const check = checkOwnModel(OWN_SERVER, null);
    await untilStreams(4);
    await vi.advanceTimersByTimeAsync(SAMPLE_READ_LIMIT_MS);
    const result = await check;
    expect(result).toEqual({
      state: "ready",
      seconds: 240,
      window: 25012,
      reads: { outcome: "failed", figures: "skipped_no_vision", detail: C.SAMPLE_TOO_SLOW_DETAIL },
    });
    expect(describeOwnModelCheck(result)).toBe(
      D.READY_LEAD + "240 seconds" + D.READY_REST_OWN_ONLY + D.SAMPLE_READ_FAILED_NOTE + " (" + C.SAMPLE_TOO_SLOW_DETAIL + ")" + D.SAMPLE_READ_FAILED_END + D.NO_VISION_NOTE + D.READING_QUALITY_NOTE,
    );
  });
});
