// The hybrid knowledge search: full text over `kb_nodes_fts` and the vector
// index at once, fused by rank. Either side failing counts as no hits.
import { aiEmbed, vectorSearch } from "../../native";
import { warnEmbeddingFailure } from "./embeddingWarnings";
import { currentSpace, spaceSql } from "../conventions/space";
import { ftsSearch, ftsTerms } from "../sql/fullText";
import type { RawRow } from "../sql/raw";
import { fuseByRank, type KnowledgeHit } from "./fusion";

const HIT_FIELDS = "n.id, n.title, n.content, n.node_type, n.document_id, n.ontology_node_id, n.source_section";

const hitOf = (row: RawRow, score: number, source: KnowledgeHit["source"]): KnowledgeHit => ({
  id: String(row[0]),
  title: String(row[1] ?? ""),
  content: String(row[2] ?? ""),
  node_type: String(row[3] ?? ""),
  document_id: (row[4] as string | null) ?? null,
  ontology_node_id: (row[5] as string | null) ?? null,
  source_section: (row[6] as string | null) ?? null,
  score,
  source,
});

/** Each hit scored by its rank against the strongest rank among the hits. */
export async function fullTextHits(text: string, limit: number, space: string): Promise<KnowledgeHit[]> {
  const inSpace = spaceSql("n.org_id", space);
  const rows = await ftsSearch(
    `SELECT ${HIT_FIELDS}, kb_nodes_fts.rank FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid ` +
      `WHERE kb_nodes_fts MATCH ? AND n.status != 'archived' AND ${inSpace.sql} ORDER BY kb_nodes_fts.rank LIMIT ?`,
    ftsTerms(text),
    [...inSpace.params, limit],
  );
  const strongest = Math.max(1e-9, ...rows.map((r) => Math.abs(Number(r[7]))));
  return rows.map((r) => hitOf(r, Math.min(1, Math.abs(Number(r[7])) / strongest), "fts"));
}

interface VectorHit {
  id: string;
  title: string;
  content: string;
  node_type: string;
  document_id: string | null;
  ontology_node_id: string | null;
  source_section: string | null;
  score: number;
}

export async function vectorHits(text: string, limit: number, space: string): Promise<KnowledgeHit[]> {
  const answer = await aiEmbed([text]);
  const embedding = answer?.embeddings?.[0];
  if (!embedding || embedding.length === 0) return [];
  const hits = (await vectorSearch(embedding, space, limit)) as VectorHit[] | null;
  return (hits ?? []).map((h) => ({
    id: h.id,
    title: h.title,
    content: h.content,
    node_type: h.node_type,
    document_id: h.document_id ?? null,
    ontology_node_id: h.ontology_node_id ?? null,
    source_section: h.source_section ?? null,
    score: h.score,
    source: "vector" as const,
  }));
}

/** The hybrid search in the given space, else the current one. */
export async function searchKnowledge(
  text: string,
  limit = 20,
  types?: readonly string[],
  space: string = currentSpace(),
): Promise<KnowledgeHit[]> {
  const [fts, vector] = await Promise.all([
    fullTextHits(text, limit, space).catch((e: unknown) => {
      console.warn("[Zelt Search] FTS search failed:", e);
      return [];
    }),
    vectorHits(text, limit, space).catch((e: unknown) => {
      warnEmbeddingFailure("[Zelt Search] vector search unavailable:", e);
      return [];
    }),
  ]);
  const fused = fuseByRank(fts, vector);
  const wanted = types && types.length > 0 ? fused.filter((h) => types.includes(h.node_type)) : fused;
  return wanted.slice(0, limit);
}
