// A computer without an embedding model fails every embedding the same way.
// Its log is told that once per window, not at every search, reading and
// save; any other failure of an embedding is told every time.
import { errorText } from "../../native";

const MODEL_MISSING = /Could not load the embedding model|No embedding engine is set up/;

let toldMissing = false;

export function warnEmbeddingFailure(tag: string, e: unknown): void {
  if (MODEL_MISSING.test(errorText(e))) {
    if (toldMissing) return;
    toldMissing = true;
  }
  console.warn(tag, e);
}

/** Tests start from a window that has told nothing. */
export function resetEmbeddingWarningsForTests(): void {
  toldMissing = false;
}
