// The own route's translation and reading of a 1 MB answer, delivered in
// 4-byte and in 4 KB chunks. Each run reads 1 MB, so runs per second are MB/s.
// The baseline decodes the same chunks and splits them into lines, the least
// any reader of the stream must do.
import { bench, describe } from "vitest";

import { completionStreamToMessageEvents } from "../src/model/own/completionStream";
import { readMessageEvents } from "../src/model/stream/readMessageEvents";
import { inPieces, streamOfChunks } from "../src/model/testing/byteStreams";
import { scriptedBody } from "../src/model/testing/fakeOwnModel";

const MB = 1 << 20;

/** Text deltas up to 1 MB, then a tool call, the finish reason and usage. */
function answerOfOneMegabyte(): Uint8Array {
  const piece = "The chamber pressure rises by 0.2 mTorr per minute — check the O-ring (Ø 180 mm). ";
  const lineBytes = new TextEncoder().encode(scriptedBody({ text: [piece] }).replace("data: [DONE]\n\n", "")).length;
  const text = Array.from({ length: Math.ceil(MB / lineBytes) }, () => piece);
  return new TextEncoder().encode(
    scriptedBody({
      text,
      toolCalls: [{ id: "c1", name: "search_knowledge", arguments: '{"query":"chamber leak","limit":5}', splitAt: [9, 20] }],
      finishReason: "tool_calls",
      usage: { prompt: 5000, completion: 250000, cached: 4000 },
    }),
  );
}

const answer = answerOfOneMegabyte();
const tiny = inPieces(answer, 4);
const pages = inPieces(answer, 4096);

async function translateAndRead(chunks: Uint8Array[]): Promise<void> {
  let events = 0;
  await readMessageEvents(completionStreamToMessageEvents(streamOfChunks(chunks)), () => void events++);
}

async function decodeAndSplit(chunks: Uint8Array[]): Promise<void> {
  const reader = streamOfChunks(chunks).getReader();
  const decoder = new TextDecoder();
  let rest = "";
  let lines = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    const parts = (rest + decoder.decode(value, { stream: true })).split("\n");
    rest = parts.pop() ?? "";
    lines += parts.length;
  }
}

describe("1 MB own-model answer in 4-byte chunks (runs/s = MB/s)", () => {
  bench("translate and read", () => translateAndRead(tiny), { time: 1000, iterations: 3 });
  bench("baseline: decode and split lines", () => decodeAndSplit(tiny), { time: 1000, iterations: 3 });
});

describe("1 MB own-model answer in 4 KB chunks (runs/s = MB/s)", () => {
  bench("translate and read", () => translateAndRead(pages), { time: 2000 });
  bench("baseline: decode and split lines", () => decodeAndSplit(pages), { time: 2000 });
});
