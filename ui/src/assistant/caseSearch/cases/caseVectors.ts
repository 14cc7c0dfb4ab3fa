// The meaning of each case's text as a vector of the local embedding model,
// kept per case version (its id and when it last changed), so that ranking
// similar cases embeds only the cases that changed.
import { warnEmbeddingFailure } from "../../../foundation/data";
import { aiEmbed } from "../../../foundation/native";
import { embeddingCosine } from "./cosine";

export const MAX_CACHED_VECTORS = 500;

const vectors = new Map<string, number[]>();

export interface CaseForMeaning {
  id: string;
  updatedAt: string;
  text: string;
}

const versionKey = (c: CaseForMeaning) => `${c.id}@${c.updatedAt}`;

/**
 * The cosine of the signature's vector with each case's, by case id; null
 * when the embedding model does not answer.
 */
export async function meaningScores(signature: string, cases: readonly CaseForMeaning[]): Promise<Map<string, number> | null> {
  const missing = cases.filter((c) => !vectors.has(versionKey(c)));
  let answer: { embeddings: number[][] } | null;
  try {
    answer = await aiEmbed([signature, ...missing.map((c) => c.text)]);
  } catch (e) {
    warnEmbeddingFailure("[cases] the embedding model did not answer", e);
    return null;
  }
  const embeddings = answer?.embeddings ?? [];
  const query = embeddings[0];
  if (!query || query.length === 0 || embeddings.length !== missing.length + 1) return null;
  if (vectors.size + missing.length > MAX_CACHED_VECTORS) vectors.clear();
  missing.forEach((c, i) => vectors.set(versionKey(c), embeddings[i + 1]));
  const scores = new Map<string, number>();
  for (const c of cases) {
    const vector = vectors.get(versionKey(c));
    if (vector) scores.set(c.id, embeddingCosine(query, vector));
  }
  return scores;
}

/** Forgets every vector (tests start from nothing). */
export function forgetCaseVectors(): void {
  vectors.clear();
}

export const cachedCaseVectors = (): number => vectors.size;
