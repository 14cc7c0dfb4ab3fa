// The retrieval tools' test bench: the case tools' bench with the retrieval
// space seeded, the case-search, machine-model and framing tools in the
// registry with the case tools' hooks filled, and the native search commands
// answered by fakes the test may replace.
import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { forgetCaseVectors } from "../caseSearch/cases/caseVectors";
import { openCaseBench, type CaseBench } from "../cases/testing/caseBench";
import { installRetrievalTools } from "../retrieval/registerRetrievalTools";
import { takePreCaseRetrievalMark } from "../retrieval/preCaseMark";
import { SESSION, seedRetrievalSpace } from "./retrievalFixture";

/** A vector that points the same way for texts sharing their first word, so meaning follows words in tests. */
export function fakeEmbedding(text: string): number[] {
  const word = text.toLowerCase().match(/[a-z]+/)?.[0] ?? "";
  const v = Array(384).fill(0.01);
  for (let i = 0; i < word.length; i++) v[(word.charCodeAt(i) * 7 + i) % 384] += 1;
  return v;
}

export function answerSearches(bridge: FakeBridge): void {
  bridge
    .on("ai_embed", ({ args }: { args: { texts: string[] } }) => ({ embeddings: args.texts.map(fakeEmbedding) }))
    .on("vector_search", () => [])
    .on("workspace_search", () => []);
}

export function openRetrievalBench(): CaseBench {
  const bench = openCaseBench();
  seedRetrievalSpace(bench.db);
  answerSearches(bench.bridge);
  installRetrievalTools();
  takePreCaseRetrievalMark();
  forgetCaseVectors();
  bench.ctx.sessionId = SESSION;
  return bench;
}
