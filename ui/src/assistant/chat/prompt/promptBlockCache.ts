// The slow blocks of the system prompt, built once per space, teaching-thread
// machine and remembered machine and kept 60 seconds (at most 4 sets). A
// block that fails to build is left out.
import { buildCoverageMap } from "../../../knowledge/spine";
import { buildTaughtContext } from "../../../knowledge/teaching";
import { BoundedCache } from "../boundedCache";
import { documentBlocks } from "./documentBlocks";
import { machineBlocks } from "./machineBlock";

export const PROMPT_BLOCK_TTL_MS = 60_000;
export const PROMPT_BLOCK_ENTRIES = 4;

export interface SlowBlocks {
  documentList: string;
  readingState: string;
  machine: string;
  readingCoverage: string;
  coverageMap: string;
  taughtContext: string;
}

export const PROMPT_BLOCK_CACHE = new BoundedCache<string, Promise<SlowBlocks>>(PROMPT_BLOCK_ENTRIES, PROMPT_BLOCK_TTL_MS);

async function orEmpty<T>(name: string, build: () => Promise<T>, empty: T): Promise<T> {
  try {
    return await build();
  } catch (e) {
    console.warn(`[Zelt Chat] the prompt's ${name} could not be built`, e);
    return empty;
  }
}

async function buildSlowBlocks(orgId: string, threadMachine: string | null, remembered: string | null): Promise<SlowBlocks> {
  const [documents, machine, coverageMap, taught] = await Promise.all([
    orEmpty("document list", () => documentBlocks(orgId), { list: "", readingState: "" }),
    orEmpty("machine block", () => machineBlocks(orgId, threadMachine, remembered), { machine: "", readingCoverage: "" }),
    orEmpty("coverage map", () => buildCoverageMap(orgId), ""),
    threadMachine ? orEmpty("taught context", async () => (await buildTaughtContext(orgId, threadMachine)).text, "") : Promise.resolve(""),
  ]);
  return {
    documentList: documents.list,
    readingState: documents.readingState,
    machine: machine.machine,
    readingCoverage: machine.readingCoverage,
    coverageMap,
    taughtContext: taught,
  };
}

export function slowBlocks(orgId: string, threadMachine: string | null, remembered: string | null): Promise<SlowBlocks> {
  const key = JSON.stringify([orgId, threadMachine ?? "", remembered ?? ""]);
  const cached = PROMPT_BLOCK_CACHE.get(key);
  if (cached) return cached;
  const built = buildSlowBlocks(orgId, threadMachine, remembered);
  PROMPT_BLOCK_CACHE.set(key, built);
  return built;
}
