// What the user reads after a check, and what the configuration keeps of it.
import { describe, expect, it } from "vitest";

import { setHostedBaseUrlForTests } from "../model/hosted/hostedService";
import * as D from "./describeTexts";
import { describeOwnModelCheck, sampleReadNote } from "./describeOwnModelCheck";
import { lastCheckFromResult, ownModelSettingsFromCheck, type CheckedSettings } from "./settingsFromCheck";
import type { LastCheck, OwnModelCheckResult, SampleReadOutcome } from "./types";

const ok: SampleReadOutcome = { outcome: "ok", figures: "ok" };

describe("describeOwnModelCheck", () => {
  it("compares with Zelt's own models only in a build that has them", () => {
    setHostedBaseUrlForTests("https://models.zelt.example");
    try {
      expect(describeOwnModelCheck({ state: "ready", seconds: 42, window: 32768 })).toBe(D.READY_LEAD + "42 seconds" + D.READY_REST);
    } finally {
      setHostedBaseUrlForTests(null);
    }
    expect(D.READY_REST).toContain("Zelt's own models");
    expect(D.READY_REST_OWN_ONLY).not.toContain("Zelt's own");
  });

  it.each<[string, OwnModelCheckResult, string]>([
    ["ready", { state: "ready", seconds: 42, window: 32768 }, D.READY_LEAD + "42 seconds" + D.READY_REST_OWN_ONLY],
    ["chat only, refused by Ollama", { state: "chat_only", seconds: 9, window: 8192, refused: true, ollama: true }, D.CHAT_ONLY_OLLAMA_TEXT],
    ["chat only, refused by another server", { state: "chat_only", seconds: 9, window: 8192, refused: true, ollama: false }, D.CHAT_ONLY_REFUSED_TEXT],
    ["chat only, no tool called (on Ollama too)", { state: "chat_only", seconds: 9, window: 8192, refused: false, ollama: true }, D.CHAT_ONLY_NOT_CALLED_TEXT],
    ["too small on Ollama", { state: "context_too_small", ollama: true, window: 2048, toolsRefused: false }, D.TOO_SMALL_OLLAMA_LEAD + " (2,048 tokens)" + D.TOO_SMALL_OLLAMA_REST],
    ["too small, window unknown", { state: "context_too_small", ollama: true, window: null, toolsRefused: false }, D.TOO_SMALL_OLLAMA_LEAD + D.TOO_SMALL_OLLAMA_REST],
    ["too small elsewhere", { state: "context_too_small", ollama: false, window: 1048576, toolsRefused: true }, D.TOO_SMALL_SERVER_LEAD + " (1,048,576 tokens)" + D.TOO_SMALL_SERVER_REST],
    ["failed", { state: "failed", reason: "The model answered with nothing at all." }, "The model answered with nothing at all."],
    ["stopped", { state: "stopped" }, D.STOPPED_TEXT],
  ])("%s", (_, result, text) => {
    expect(describeOwnModelCheck(result)).toBe(text);
  });

  it("follows ready and chat only with the sample-read note", () => {
    expect(describeOwnModelCheck({ state: "ready", seconds: 1, window: 1, reads: ok })).toBe(
      D.READY_LEAD + "1 second" + D.READY_REST_OWN_ONLY + sampleReadNote(ok),
    );
    expect(describeOwnModelCheck({ state: "chat_only", seconds: 1, window: 1, refused: false, ollama: false, reads: ok })).toBe(
      D.CHAT_ONLY_NOT_CALLED_TEXT + sampleReadNote(ok),
    );
  });
});

describe("the sample-read note", () => {
  it.each<[string, SampleReadOutcome | undefined, string]>([
    ["nothing without an outcome", undefined, ""],
    ["read, with figures", ok, D.SAMPLE_READ_OK_NOTE + D.READING_QUALITY_NOTE],
    ["read, figures skipped", { outcome: "ok", figures: "skipped_no_vision" }, D.SAMPLE_READ_OK_NOTE + D.NO_VISION_NOTE + D.READING_QUALITY_NOTE],
    [
      "invalid, with its detail",
      { outcome: "invalid", figures: "ok", detail: "it found no sections in two pages of a manual" },
      D.SAMPLE_READ_FAILED_NOTE + " (it found no sections in two pages of a manual)" + D.SAMPLE_READ_FAILED_END + D.READING_QUALITY_NOTE,
    ],
    [
      "failed without a detail, figures skipped",
      { outcome: "failed", figures: "skipped_no_vision" },
      D.SAMPLE_READ_FAILED_NOTE + D.SAMPLE_READ_FAILED_END + D.NO_VISION_NOTE + D.READING_QUALITY_NOTE,
    ],
  ])("%s", (_, reads, note) => {
    expect(sampleReadNote(reads)).toBe(note);
  });
});

describe("ownModelSettingsFromCheck", () => {
  const previous = { context_window: 16384, tools: false };
  it.each<[string, OwnModelCheckResult, typeof previous | null, CheckedSettings | null]>([
    ["ready", { state: "ready", seconds: 3, window: 32768 }, previous, { context_window: 32768, tools: true }],
    ["chat only", { state: "chat_only", seconds: 3, window: 24000, refused: true, ollama: true }, null, { context_window: 24000, tools: false }],
    ["too small, tools refused", { state: "context_too_small", ollama: false, window: 8192, toolsRefused: true }, null, { context_window: 8192, tools: false }],
    ["too small, window unknown", { state: "context_too_small", ollama: false, window: null, toolsRefused: false }, previous, { context_window: null, tools: true }],
    ["failed with a window, tools refused", { state: "failed", reason: "r", toolsRefused: true, window: 65536 }, { context_window: 1, tools: true }, { context_window: 65536, tools: false }],
    ["failed, the previous values", { state: "failed", reason: "r", toolsRefused: false }, previous, { context_window: 16384, tools: false }],
    ["failed, no previous configuration", { state: "failed", reason: "r" }, null, { context_window: null, tools: true }],
    ["stopped, the previous values", { state: "stopped" }, previous, previous],
    ["stopped, nothing without a previous configuration", { state: "stopped" }, null, null],
  ])("%s", (_, result, before, settings) => {
    expect(ownModelSettingsFromCheck(result, before)).toEqual(settings);
  });
});

describe("lastCheckFromResult", () => {
  const at = new Date(Date.UTC(2026, 11, 16, 12, 30));
  const iso = "2026-12-16T12:30:00.000Z";
  it.each<[string, OwnModelCheckResult, LastCheck]>([
    ["ready with its sample read", { state: "ready", seconds: 3, window: 32768, reads: { outcome: "invalid", figures: "ok" } }, { state: "ready", window: 32768, read: "invalid", at: iso }],
    ["chat only without one", { state: "chat_only", seconds: 3, window: 24000, refused: true, ollama: false }, { state: "chat_only", window: 24000, at: iso }],
    ["too small with a window", { state: "context_too_small", ollama: false, window: 8192, toolsRefused: false }, { state: "context_too_small", window: 8192, at: iso }],
    ["too small without", { state: "context_too_small", ollama: false, window: null, toolsRefused: false }, { state: "context_too_small", at: iso }],
    ["failed with a window", { state: "failed", reason: "Too slow.", window: 4096 }, { state: "failed", reason: "Too slow.", window: 4096, at: iso }],
    ["failed without", { state: "failed", reason: "Too slow.", window: null }, { state: "failed", reason: "Too slow.", at: iso }],
    ["stopped", { state: "stopped" }, { state: "stopped", at: iso }],
  ])("%s", (_, result, record) => {
    const made = lastCheckFromResult(result, at);
    expect(made).toEqual(record);
    // In the order the configuration file keeps its keys.
    expect(Object.keys(made)).toEqual(Object.keys(record));
  });
});
