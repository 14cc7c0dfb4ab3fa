// A computer without an embedding model: the log hears of it once, any other
// failure of an embedding every time.
import { afterEach, beforeEach, expect, it, vi } from "vitest";

import { resetEmbeddingWarningsForTests, warnEmbeddingFailure } from "./embeddingWarnings";

const missing = "AI error: Could not load the embedding model at /work/models/model.onnx: File at `/work/models/model.onnx` does not exist";

beforeEach(() => {
  resetEmbeddingWarningsForTests();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

it("tells a missing model once, whoever asked, and every other failure each time", () => {
  warnEmbeddingFailure("[Zelt Search] vector search unavailable:", missing);
  warnEmbeddingFailure("[materials] the vector search is unavailable", missing);
  warnEmbeddingFailure("[Zelt Search] vector search unavailable:", missing);
  warnEmbeddingFailure("[cases] the embedding model did not answer", "AI error: ONNX inference error: bad input");
  warnEmbeddingFailure("[cases] the embedding model did not answer", "AI error: ONNX inference error: bad input");
  expect(vi.mocked(console.warn).mock.calls).toEqual([
    ["[Zelt Search] vector search unavailable:", missing],
    ["[cases] the embedding model did not answer", "AI error: ONNX inference error: bad input"],
    ["[cases] the embedding model did not answer", "AI error: ONNX inference error: bad input"],
  ]);
});
