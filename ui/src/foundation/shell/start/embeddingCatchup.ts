// Knowledge nodes written while no embedding model was at hand get their
// embeddings shortly after the window opens, one batch at a time.
import { embeddingsBackfill } from "../../native";

export const CATCHUP_DELAY_MS = 8000;
export const CATCHUP_BATCH = 64;
export const CATCHUP_MAX_CALLS = 50;

interface BackfillAnswer {
  embedded?: number;
  remaining?: number;
}

export interface EmbeddingRun {
  /** At most this many backfill calls. */
  maxBatches: number;
  onProgress?: (embedded: number, remaining: number) => void;
}

/** Backfills in batches until nothing remains, a batch embeds nothing, or the calls run out; a failing call is passed on. */
export async function ensureEmbeddings(run: EmbeddingRun): Promise<{ embedded: number; remaining: number }> {
  let embedded = 0;
  let remaining = 0;
  for (let call = 0; call < run.maxBatches; call++) {
    const answer = ((await embeddingsBackfill(CATCHUP_BATCH)) ?? {}) as BackfillAnswer;
    const batch = Number(answer.embedded ?? 0);
    embedded += batch;
    remaining = Number(answer.remaining ?? 0);
    run.onProgress?.(embedded, remaining);
    if (!(remaining > 0) || !(batch > 0)) break;
  }
  return { embedded, remaining };
}

async function catchUp(): Promise<void> {
  let total = 0;
  try {
    total = (await ensureEmbeddings({ maxBatches: CATCHUP_MAX_CALLS })).embedded;
  } catch {
    console.warn("[embeddings] boot catch-up failed (non-fatal)");
    return;
  }
  if (total > 0) console.info(`[embeddings] boot catch-up embedded ${total} nodes`);
}

let scheduled = false;

/** Once per page load; later calls do nothing. */
export function scheduleBootEmbeddingCatchup(): void {
  if (scheduled) return;
  scheduled = true;
  setTimeout(() => void catchUp(), CATCHUP_DELAY_MS);
}

/** Tests start each case as a fresh page. */
export function resetEmbeddingCatchupForTests(): void {
  scheduled = false;
}
