// The sidebar's knowledge search: a code such as "ERR-1042" is looked up
// literally, anything else goes to the hybrid search.
import { useQuery } from "@tanstack/react-query";
import { sql } from "kysely";

import { useSpaceStore } from "../../stores/spaceStore";
import { inSpace } from "../conventions/space";
import { bridgeDb } from "../sql/bridgeDb";
import type { KnowledgeHit } from "./fusion";
import { searchKnowledge } from "./searchKnowledge";

const CODE = /^[A-Za-z]{2,4}-\d{3,}$/;
/** The most hits the sidebar's searches ask for. */
export const SEARCH_LIMIT = 100;

export const looksLikeCode = (text: string): boolean => CODE.test(text.trim());

/** Nodes naming the code in their content or title: title matches first, then shorter titles, at most 100. */
export async function lookupCode(code: string, space: string, limit: number = SEARCH_LIMIT): Promise<KnowledgeHit[]> {
  const pattern = `%${code.trim().toUpperCase()}%`;
  const rows = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "content", "node_type", "document_id", "ontology_node_id", "source_section"])
    .where((eb) => inSpace(eb, "org_id", space))
    .where("status", "!=", "archived")
    .where((eb) => eb.or([eb("content", "like", pattern), eb("title", "like", pattern)]))
    .orderBy(sql`CASE WHEN title LIKE ${pattern} THEN 0 ELSE 1 END`)
    .orderBy(sql`length(title)`)
    .limit(Math.max(1, Math.min(SEARCH_LIMIT, Math.floor(limit))))
    .execute();
  return rows.map((r) => ({
    ...r,
    title: r.title ?? "",
    content: r.content ?? "",
    node_type: r.node_type ?? "",
    score: 1,
    source: "fts" as const,
  }));
}

export interface KnowledgeSearchOptions {
  types?: readonly string[];
}

export function useKnowledgeSearch(text: string, options: KnowledgeSearchOptions = {}) {
  const space = useSpaceStore((s) => s.orgId);
  const types = options.types && options.types.length > 0 ? options.types : null;
  return useQuery({
    queryKey: ["search", space, text, types],
    enabled: text.trim() !== "",
    staleTime: 60_000,
    queryFn: async () => {
      if (!looksLikeCode(text)) return searchKnowledge(text, SEARCH_LIMIT, types ?? undefined);
      const hits = await lookupCode(text, space);
      return types ? hits.filter((h) => types.includes(h.node_type)) : hits;
    },
  });
}
