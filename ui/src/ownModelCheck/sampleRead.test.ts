// The sample read of two fixed manual pages: the skim request it sends, the
// move to JSON mode, and each outcome.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { readingPromptFor } from "../knowledge/reading/calls/readingPrompt";
import { SKIM_WINDOW_SCHEMA } from "../knowledge/reading/calls/outputSchemas";
import { installFakeBridge, uninstallFakeBridge } from "../foundation/native/fakeBridge";
import { JSON_MODE_INSTRUCTION } from "../model/structured/completeStructured";
import { resetModelRequestsForTests, runningModelRequestCount } from "../model/registry";
import { fakeOwnModel, type FakeOwnModel, type ScriptedAnswer } from "../model/testing/fakeOwnModel";
import { checkState, stopOwnModelCheck } from "./checkState";
import * as C from "./checkTexts";
import { checkSampleRead, SAMPLE_READ_LIMIT_MS, sampleReadRequest } from "./sampleRead";
import type { SampleReadOutcome } from "./types";

let model: FakeOwnModel;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  model = fakeOwnModel(installFakeBridge(), { config: { base_url: "http://127.0.0.1:8080/v1" } });
  resetModelRequestsForTests();
  checkState.stopRequested = false;
});
afterEach(() => {
  uninstallFakeBridge();
  vi.useRealTimers();
  checkState.stopRequested = false;
  expect(runningModelRequestCount()).toBe(0);
  expect(checkState.sampleRead).toBeNull();
});

const SECTIONS = { sections: [{ title: "Troubleshooting", page_start: 1, page_end: 2, kind: "troubleshooting" }], notable: [], question_candidates: [], stubs: [] };
const NO_SECTIONS = { ...SECTIONS, sections: [] };
const byTool = (value: unknown): ScriptedAnswer => ({ toolCalls: [{ name: "emit", arguments: JSON.stringify(value) }], finishReason: "tool_calls" });
const asJson = (value: unknown): ScriptedAnswer => ({ text: [JSON.stringify(value)], finishReason: "stop" });
const prose: ScriptedAnswer = { text: ["The pages are about error codes."], finishReason: "stop" };
const noTools: ScriptedAnswer = { end: { kind: "refused", status: 400, host: "127.0.0.1:8080", cause: "no_tools" } };
const skipped = "skipped_no_vision" as const;

describe("checkSampleRead", () => {
  it("sends the skim request of the two fixed pages", async () => {
    model.answer(byTool(SECTIONS));
    expect(await checkSampleRead(true)).toEqual({ outcome: "ok", figures: skipped });
    const request = sampleReadRequest();
    const prompt = readingPromptFor({ mode: "skim_window", doc_kind: "service manual", page_count: 2, units: [] });
    expect(request.system).toBe(prompt.system);
    expect(request.system).toContain("(doc kind: service manual, total pages: 2)");
    expect(model.requests[0].body).toMatchObject({
      messages: [
        { role: "system", content: request.system },
        { role: "user", content: "[p.1]\n" + C.SAMPLE_PAGE_1 + "\n\n[p.2]\n" + C.SAMPLE_PAGE_2 },
      ],
      tools: [{ function: { name: "emit", parameters: SKIM_WINDOW_SCHEMA } }],
      tool_choice: { type: "function", function: { name: "emit" } },
      max_tokens: 3500,
    });
    expect(C.SAMPLE_PAGE_1).toContain("revision C.\n\nChapter 4");
    expect(C.SAMPLE_PAGE_2).toBe(
      "Error E-417: beam current below 2.0 nA at the Faraday cup. Check the power supply ripple first (specification: below 5 mV peak to peak at the backplane). If the ripple is within specification, inspect the cathode for contamination before replacing it. Related: E-418 (beam current unstable), section 4.3.",
    );
  });

  it.each<[string, boolean, ScriptedAnswer[], [number, "tool" | "json"], SampleReadOutcome]>([
    ["in JSON mode when tools do not work", false, [asJson(SECTIONS)], [1, "json"], { outcome: "ok", figures: skipped }],
    ["again in JSON mode after a refused forced call", true, [noTools, asJson(SECTIONS)], [2, "json"], { outcome: "ok", figures: skipped }],
    ["again in JSON mode after answers in prose", true, [prose, prose, asJson(SECTIONS)], [3, "json"], { outcome: "ok", figures: skipped }],
    ["without sections it is invalid", true, [byTool(NO_SECTIONS)], [1, "tool"], { outcome: "invalid", figures: skipped, detail: C.NO_SECTIONS_DETAIL }],
    [
      "an answer that never fits the schema is invalid, with the message",
      false,
      [asJson({ notable: [] }), asJson({ notable: [] })],
      [2, "json"],
      {
        outcome: "invalid",
        figures: skipped,
        detail: "The model's output did not match the schema after 2 attempts: $.sections is missing; $.question_candidates is missing; $.stubs is missing",
      },
    ],
    ["a refusal in JSON mode fails with its sentence", false, [noTools], [1, "json"], { outcome: "failed", figures: skipped, detail: "Your model's server refused the forced tool call." }],
  ])("reads %s", async (_, toolsWork, answers, [requests, lastMode], outcome) => {
    model.answer(...answers);
    expect(await checkSampleRead(toolsWork)).toEqual(outcome);
    expect(model.streamCount).toBe(requests);
    const last = model.requests[requests - 1].body;
    if (lastMode === "json") {
      expect(last.response_format).toEqual({ type: "json_object" });
      expect(last.messages[0].content).toContain(JSON_MODE_INSTRUCTION);
      expect(last).not.toHaveProperty("tool_choice");
    } else {
      expect(last.tool_choice).toEqual({ type: "function", function: { name: "emit" } });
    }
  });

  it("says figures are read when the model sees images", async () => {
    model.config = { ...model.config!, vision: true };
    model.answer(byTool(SECTIONS));
    expect(await checkSampleRead(true)).toEqual({ outcome: "ok", figures: "ok" });
  });

  it("fails without a stored connection, and sends nothing", async () => {
    model.config = null;
    expect(await checkSampleRead(true)).toEqual({ outcome: "failed", figures: skipped, detail: C.NO_CONNECTION_DETAIL });
    expect(model.streamCount).toBe(0);
  });

  it("is aborted after four minutes", async () => {
    model.answer({ text: ["{"], hold: true });
    const read = checkSampleRead(false);
    for (let i = 0; i < 1000 && model.streamCount < 1; i++) await new Promise<void>((r) => setImmediate(r));
    await vi.advanceTimersByTimeAsync(SAMPLE_READ_LIMIT_MS - 1);
    expect(model.cancels).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(await read).toEqual({ outcome: "failed", figures: skipped, detail: C.SAMPLE_TOO_SLOW_DETAIL });
    expect(model.cancels).toHaveLength(1);
  });

  it("gives no outcome when the check is stopped, and no JSON-mode retry", async () => {
    model.answer({ hold: true }, asJson(SECTIONS));
    const read = checkSampleRead(true);
    for (let i = 0; i < 1000 && model.streamCount < 1; i++) await new Promise<void>((r) => setImmediate(r));
    stopOwnModelCheck();
    expect(await read).toBeUndefined();
    expect(model.streamCount).toBe(1);
  });
});
