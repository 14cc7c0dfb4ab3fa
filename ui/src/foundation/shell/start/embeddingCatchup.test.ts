import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { resetEmbeddingCatchupForTests, scheduleBootEmbeddingCatchup } from "./embeddingCatchup";

let bridge: FakeBridge;
let info: ReturnType<typeof vi.spyOn>;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  bridge = installFakeBridge();
  resetEmbeddingCatchupForTests();
  info = vi.spyOn(console, "info").mockImplementation(() => {});
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  uninstallFakeBridge();
});

/** Answers the calls in turn; the last answer repeats. */
function answers(...list: Array<{ embedded: number; remaining: number } | string>) {
  let i = 0;
  bridge.on("embeddings_backfill", () => {
    const a = list[Math.min(i++, list.length - 1)];
    if (typeof a === "string") throw a;
    return a;
  });
}

const calls = () => bridge.callsOf("embeddings_backfill");

describe("the embedding catch-up after start", () => {
  it.each([
    ["stops when nothing remains", [{ embedded: 64, remaining: 10 }, { embedded: 10, remaining: 0 }], 2, "[embeddings] boot catch-up embedded 74 nodes"],
    ["stops when nothing was embedded", [{ embedded: 5, remaining: 3 }, { embedded: 0, remaining: 3 }], 2, "[embeddings] boot catch-up embedded 5 nodes"],
    ["makes at most 50 calls", [{ embedded: 64, remaining: 1_000_000 }], 50, "[embeddings] boot catch-up embedded 3200 nodes"],
    ["says nothing when nothing needed embedding", [{ embedded: 0, remaining: 0 }], 1, null],
  ] as const)("%s", async (_case, list, made, text) => {
    answers(...list);
    scheduleBootEmbeddingCatchup();
    await vi.advanceTimersByTimeAsync(7_999);
    expect(calls()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    await vi.runAllTimersAsync();
    expect(calls()).toHaveLength(made);
    expect(calls()[0].args).toEqual({ args: { limit: 64 } });
    if (text) expect(info).toHaveBeenCalledWith(text);
    else expect(info).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it("logs a failure, as today's build answers that embeddings are not available", async () => {
    answers("embeddings_backfill is not available in this build yet.");
    scheduleBootEmbeddingCatchup();
    await vi.advanceTimersByTimeAsync(8_000);
    await vi.runAllTimersAsync();
    expect(warn).toHaveBeenCalledWith("[embeddings] boot catch-up failed (non-fatal)");
    expect(calls()).toHaveLength(1);
  });

  it("runs once per page load", async () => {
    answers({ embedded: 0, remaining: 0 });
    scheduleBootEmbeddingCatchup();
    scheduleBootEmbeddingCatchup();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls()).toHaveLength(1);
  });
});
