// The own route's translation and the one reader, fed in every possible cut.
import { describe, expect, it } from "vitest";

import { completionStreamToMessageEvents } from "../own/completionStream";
import { bytesOf, cutBytes, inPieces, streamOfChunks } from "../testing/byteStreams";
import { scriptedBody } from "../testing/fakeOwnModel";
import type { ModelStreamEvent } from "../types";
import { readMessageEvents } from "./readMessageEvents";

const encoder = new TextEncoder();

// Text with multi-byte characters, a call named only in its second piece, a
// call whose arguments never parse, and usage with cached prompt tokens.
const ANSWER = scriptedBody({
  text: ["Grüße aus dem Reinraum ", "🌍: ", "prüfe die Kammer."],
  toolCalls: [
    { id: "call_a", name: "search_knowledge", arguments: '{"query": "wafer tilt", "limit": 3}', nameInPiece: 1, splitAt: [5, 19, 30] },
    { id: "call_b", name: "open_document", arguments: '{"id": "doc_1', splitAt: [4] },
  ],
  finishReason: "tool_calls",
  usage: { prompt: 1200, completion: 87, cached: 1000 },
});

const EXPECTED: ModelStreamEvent[] = [
  { type: "text_delta", text: "Grüße aus dem Reinraum " },
  { type: "text_delta", text: "🌍: " },
  { type: "text_delta", text: "prüfe die Kammer." },
  { type: "tool_use_start", id: "call_a", name: "search_knowledge" },
  { type: "tool_use_start", id: "call_b", name: "open_document" },
  { type: "tool_use", id: "call_a", name: "search_knowledge", input: { query: "wafer tilt", limit: 3 } },
];
const EXPECTED_END = {
  stopReason: "tool_use",
  inputTokens: 200,
  outputTokens: 87,
  cacheReadInputTokens: 1000,
  cacheCreationInputTokens: 0,
  errored: false,
};

async function ownRoute(chunks: Uint8Array[]) {
  const events: ModelStreamEvent[] = [];
  const end = await readMessageEvents(completionStreamToMessageEvents(streamOfChunks(chunks)), (e) => events.push(e));
  return { events, end };
}

async function read(chunks: Uint8Array[]) {
  const events: ModelStreamEvent[] = [];
  const end = await readMessageEvents(streamOfChunks(chunks), (e) => events.push(e));
  return { events, end };
}

describe("the own route's answer, cut anywhere", () => {
  const bytes = encoder.encode(ANSWER);

  it("gives the same events whichever byte the answer is cut at, inside a character too", async () => {
    expect(ANSWER).toContain("🌍");
    for (let cut = 0; cut <= bytes.length; cut++) {
      const { events, end } = await ownRoute(cutBytes(bytes, [cut]));
      expect(events, `cut at byte ${cut}`).toEqual(EXPECTED);
      expect(end, `cut at byte ${cut}`).toEqual(EXPECTED_END);
    }
  }, 60_000);

  it("gives the same events byte by byte, and the reader alone does so for the translated text", async () => {
    expect(await ownRoute(inPieces(bytes, 1))).toEqual({ events: EXPECTED, end: EXPECTED_END });
    const translated = await bytesOf(completionStreamToMessageEvents(streamOfChunks([bytes])));
    for (let cut = 0; cut <= translated.length; cut += 7) {
      expect(await read(cutBytes(translated, [cut])), `cut at byte ${cut}`).toEqual({ events: EXPECTED, end: EXPECTED_END });
    }
    expect(await read(inPieces(translated, 1))).toEqual({ events: EXPECTED, end: EXPECTED_END });
  }, 60_000);

  it("reads the last line even without its line feed", async () => {
    const trimmed = ANSWER.replace(/data: \[DONE\]\n\n$/, "").replace(/\n+$/, "");
    expect(await ownRoute([encoder.encode(trimmed)])).toEqual({ events: EXPECTED, end: EXPECTED_END });
  });

  it("ends with a sentence when tool-call pieces never name the tool and no finish reason came", async () => {
    const nameless = scriptedBody({ toolCalls: [{ name: "", arguments: '{"a": 1}', splitAt: [3] }] });
    const { events, end } = await ownRoute([encoder.encode(nameless)]);
    expect(events).toEqual([{ type: "error", message: "The model asked for a tool but did not say which one." }]);
    expect(end.errored).toBe(true);
  });

  it.each([
    ["stop", "end_turn"],
    ["eos", "end_turn"],
    ["function_call", "tool_use"],
    ["length", "max_tokens"],
    ["content_filter", "refusal"],
    ["something_new", "end_turn"],
  ])("takes finish reason %s as %s", async (finish, stop) => {
    const { end } = await ownRoute([encoder.encode(scriptedBody({ text: ["Hi"], finishReason: finish }))]);
    expect(end.stopReason).toBe(stop);
  });

  it("passes over blank, [DONE], comment and non-JSON lines", async () => {
    const noisy = `: keep-alive\n\ndata:\n\ndata: not json\n\nevent: x\n${scriptedBody({ text: ["ok"], finishReason: "stop" })}`;
    const { events, end } = await ownRoute([encoder.encode(noisy)]);
    expect(events).toEqual([{ type: "text_delta", text: "ok" }]);
    expect(end.stopReason).toBe("end_turn");
  });

  it("ends with a sentence when the answer breaks off", async () => {
    let pulls = 0;
    const broken = new ReadableStream<Uint8Array>({
      pull(c) {
        if (pulls++ === 0) c.enqueue(encoder.encode(scriptedBody({ text: ["Half"] }).split("data: [DONE]")[0]));
        else c.error(new Error("socket closed"));
      },
    });
    const events: ModelStreamEvent[] = [];
    await readMessageEvents(completionStreamToMessageEvents(broken), (e) => events.push(e));
    expect(events).toEqual([
      { type: "text_delta", text: "Half" },
      { type: "error", message: "The model stopped answering before it finished." },
    ]);
  });
});

describe("the hosted service's message events", () => {
  const sse = (events: Record<string, unknown>[]) =>
    events.map((e) => `event: ${String(e.type)}\ndata: ${JSON.stringify(e)}\n\n`).join("");

  const FIXTURE = sse([
    { type: "message_start", message: { id: "m1", usage: { input_tokens: 410, output_tokens: 1, cache_read_input_tokens: 300, cache_creation_input_tokens: 12 } } },
    { type: "content_block_start", index: 0, content_block: { type: "thinking", thinking: "", signature: "" } },
    { type: "content_block_delta", index: 0, delta: { type: "thinking_delta", thinking: "The chamber " } },
    { type: "content_block_delta", index: 0, delta: { type: "thinking_delta", thinking: "leaks." } },
    { type: "content_block_delta", index: 0, delta: { type: "signature_delta", signature: "sig-early" } },
    { type: "content_block_delta", index: 0, delta: { type: "signature_delta", signature: "sig-final" } },
    { type: "content_block_stop", index: 0 },
    { type: "content_block_start", index: 1, content_block: { type: "redacted_thinking", data: "opaque==" } },
    { type: "content_block_stop", index: 1 },
    { type: "content_block_start", index: 2, content_block: { type: "fallback" } },
    { type: "content_block_stop", index: 2 },
    { type: "content_block_start", index: 3, content_block: { type: "text", text: "" } },
    { type: "content_block_delta", index: 3, delta: { type: "text_delta", text: "Check the O-ring." } },
    { type: "content_block_stop", index: 3 },
    { type: "message_delta", delta: { stop_reason: "end_turn" }, usage: { output_tokens: 42 } },
    { type: "message_stop" },
  ]);

  it("delivers thinking with its last signature, redacted thinking, the fallback and the text", async () => {
    const { events, end } = await read([encoder.encode(FIXTURE)]);
    expect(events).toEqual([
      { type: "thinking", thinking: "The chamber leaks.", signature: "sig-final" },
      { type: "redacted_thinking", data: "opaque==" },
      { type: "fallback" },
      { type: "text_delta", text: "Check the O-ring." },
    ]);
    expect(end).toEqual({
      stopReason: "end_turn",
      inputTokens: 410,
      outputTokens: 42,
      cacheReadInputTokens: 300,
      cacheCreationInputTokens: 12,
      errored: false,
    });
  });

  it("stops reading at an error event", async () => {
    const failing = sse([
      { type: "message_start", message: { usage: { input_tokens: 5 } } },
      { type: "content_block_start", index: 0, content_block: { type: "text", text: "" } },
      { type: "content_block_delta", index: 0, delta: { type: "text_delta", text: "Before" } },
      { type: "error", error: { type: "overloaded_error", message: "Overloaded" } },
      { type: "content_block_delta", index: 0, delta: { type: "text_delta", text: "After" } },
    ]) + sse([{ type: "error", error: {} }]);
    const { events, end } = await read([encoder.encode(failing)]);
    expect(events).toEqual([
      { type: "text_delta", text: "Before" },
      { type: "error", message: "Overloaded" },
    ]);
    expect(end.errored).toBe(true);
    const bare = await read([encoder.encode(sse([{ type: "error", error: {} }]))]);
    expect(bare.events).toEqual([{ type: "error", message: "Upstream stream error" }]);
  });

  it("takes only the output count from a last line without its line feed", async () => {
    const text = sse([{ type: "message_start", message: { usage: { input_tokens: 9, output_tokens: 1 } } }]) +
      `data: ${JSON.stringify({ type: "message_delta", delta: { stop_reason: "max_tokens" }, usage: { output_tokens: 77, input_tokens: 1 } })}`;
    const { end } = await read([encoder.encode(text)]);
    expect(end).toMatchObject({ stopReason: "end_turn", inputTokens: 9, outputTokens: 77 });
  });
});
