// Reciprocal-rank fusion of the full-text and vector hit lists.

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
 * A hit at position p of a list adds 1 / (60 + p + 1); a node both lists found
 * is "both"; the reported score is min(1, fused × 60), best first.
 */
export function fuseByRank(fts: readonly KnowledgeHit[], vector: readonly KnowledgeHit[]): KnowledgeHit[] {
  const fused = new Map<string, { hit: KnowledgeHit; score: number }>();
  const add = (list: readonly KnowledgeHit[]) =>
    list.forEach((hit, p) => {
      const share = 1 / (RRF_K + p + 1);
      const seen = fused.get(hit.id);
      if (!seen) fused.set(hit.id, { hit: { ...hit }, score: share });
      else {
        seen.score += share;
        if (seen.hit.source !== hit.source) seen.hit.source = "both";
      }
    });
  add(fts);
  add(vector);
  return [...fused.values()]
    .sort((a, b) => b.score - a.score)
    .map(({ hit, score }) => ({ ...hit, score: Math.min(1, score * RRF_K) }));
}
