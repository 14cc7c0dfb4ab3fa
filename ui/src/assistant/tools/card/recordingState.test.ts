import { describe, expect, it } from "vitest";

import type { LiveExtraction } from "../../../knowledge/reading/pipeline";
import { recordedText, recordingPhase, type ReadingJobRow } from "./recordingState";

const live = (patch: Partial<LiveExtraction>): LiveExtraction => ({
  documentId: "d",
  fileName: "note.md",
  status: "running",
  step: "",
  progress: 0,
  ...patch,
});
const row = (patch: Partial<ReadingJobRow>): ReadingJobRow => ({ status: "processing", progress: 0, step: "", nodes: 0, links: 0, ...patch });

describe("where a recording stands", () => {
  it.each<[string, LiveExtraction | undefined, ReadingJobRow | null, ReturnType<typeof recordingPhase>]>([
    ["a live step, grouped as the documents view groups it", live({ step: "Connecting knowledge: 4 links", progress: 72.6 }), null, { kind: "running", label: "Organizing knowledge", percent: 73 }],
    ["a live reading without a step", live({}), row({ status: "completed" }), { kind: "running", label: "Recording", percent: 0 }],
    ["a live failure", live({ status: "failed" }), null, { kind: "failed" }],
    [
      "a live result",
      live({ status: "done", result: { nodesExtracted: 4, linksConnected: 1 } as LiveExtraction["result"] }),
      null,
      { kind: "done", nodes: 4, links: 1 },
    ],
    ["a waiting job row", undefined, row({ status: "waiting", progress: 0.25, step: "Reading section 2" }), { kind: "running", label: "Reading section 2", percent: 25 }],
    ["an interrupted job row", undefined, row({ status: "interrupted" }), { kind: "failed" }],
    ["no job at all", undefined, null, { kind: "none" }],
  ])("%s", (_case, state, job, phase) => {
    expect(recordingPhase(state, job)).toEqual(phase);
  });

  it("words the result", () => {
    expect(recordedText({ kind: "done", nodes: 1, links: 0 }, "recording")).toBe("Recorded to the knowledge base · 1 item");
    expect(recordedText({ kind: "done", nodes: 5, links: 3 }, "recorded")).toBe("Recorded to the knowledge base · 5 items, 3 links");
    expect(recordedText({ kind: "done", nodes: 0, links: 0 }, "already_recorded")).toBe("Recorded to the knowledge base · Already in the knowledge base");
    expect(recordedText({ kind: "done", nodes: 2, links: 0 }, "already_recorded")).toBe("Recorded to the knowledge base · 2 items");
    expect(recordedText({ kind: "failed" }, "recording")).toBe("Recording did not finish. Open the document to retry.");
  });
});
