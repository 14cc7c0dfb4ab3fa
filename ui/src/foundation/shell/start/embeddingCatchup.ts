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

async function catchUp(): Promise<void> {
  let total = 0;
  try {
    for (let call = 0; call < CATCHUP_MAX_CALLS; call++) {
      const answer = ((await embeddingsBackfill(CATCHUP_BATCH)) ?? {}) as BackfillAnswer;
      const embedded = Number(answer.embedded ?? 0);
      total += embedded;
      if (!(Number(answer.remaining ?? 0) > 0) || !(embedded > 0)) break;
    }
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
