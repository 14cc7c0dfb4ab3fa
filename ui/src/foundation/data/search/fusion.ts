// The full-text and vector hit lists as one: ordered by reciprocal rank, and
// scored by how well each hit matches, in the same measure whichever of the
// two searches ran.

export const RRF_K = 60;

export type HitSource = "fts" | "vector" | "both";

export interface KnowledgeHit {
  id: string;
  title: string;
  content: string;
  node_type: string;
  document_id: string | null;
  ontology_node_id: string | null;
  source_section: string | null;
  score: number;
  source: HitSource;
}

/**
 * A hit at position p of a list adds 1 / (60 + p + 1) to its place in the
 * order; a node both lists found is "both". Its score is its best relevance in
 * the lists that found it (full text: its rank against the strongest; vector:
 * its similarity), so a hit reads the same "% match" with or without the
 * meaning search, and two hits that match alike read alike.
 */
export function fuseByRank(fts: readonly KnowledgeHit[], vector: readonly KnowledgeHit[]): KnowledgeHit[] {
  const fused = new Map<string, { hit: KnowledgeHit; order: number }>();
  const add = (list: readonly KnowledgeHit[]) =>
    list.forEach((hit, p) => {
      const share = 1 / (RRF_K + p + 1);
      const seen = fused.get(hit.id);
      if (!seen) fused.set(hit.id, { hit: { ...hit, score: relevance(hit.score) }, order: share });
      else {
        seen.order += share;
        seen.hit.score = Math.max(seen.hit.score, relevance(hit.score));
        if (seen.hit.source !== hit.source) seen.hit.source = "both";
      }
    });
  add(fts);
  add(vector);
  return [...fused.values()].sort((a, b) => b.order - a.order).map(({ hit }) => hit);
}

const relevance = (score: number): number => (Number.isFinite(score) ? Math.min(1, Math.max(0, score)) : 0);
