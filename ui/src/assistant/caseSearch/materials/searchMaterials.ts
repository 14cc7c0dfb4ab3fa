// One ranked search over everything a space holds: knowledge by tier, the
// user's notes and concluded cases, fused by rank, what does not apply to the
// case listed last, one page at a time.
import { applicableFirst, type CaseScope } from "../../../knowledge/families";
import { cursorOffset, encodeCursor } from "./cursor";
import { mergeRanked } from "./mergeRanked";
import { caseResults, knowledgeResults, noteResults, type MaterialResult } from "./materialSources";
import { KNOWLEDGE_TIERS, type Tier } from "./tiers";

export const MATERIALS_PAGE = { default: 8, min: 1, max: 25 };

export interface MaterialSearchOptions {
  limit?: number;
  cursor?: string;
  /** One tier only; all when absent. */
  tier?: Tier | null;
  /** Only knowledge and notes whose document or path contains this (any case). */
  document?: string;
  scope?: CaseScope | null;
}

export interface MaterialSearch {
  results: MaterialResult[];
  next_cursor: string | null;
  total: number;
}

export function pageSize(limit: number | undefined): number {
  if (limit === undefined || !Number.isFinite(limit)) return MATERIALS_PAGE.default;
  return Math.min(MATERIALS_PAGE.max, Math.max(MATERIALS_PAGE.min, Math.trunc(limit)));
}

/** A failing source counts as having found nothing. */
function unlessFailed(what: string, search: () => Promise<MaterialResult[]>): Promise<MaterialResult[]> {
  return search().catch((e: unknown) => {
    console.warn(`[materials] the ${what} search failed`, e);
    return [];
  });
}

const resultKey = (r: MaterialResult): string => JSON.stringify([r.tier, r.id ?? "", r.path ?? "", r.title]);

export async function searchMaterials(space: string, query: string, options: MaterialSearchOptions = {}): Promise<MaterialSearch> {
  const size = pageSize(options.limit);
  const offset = cursorOffset(options.cursor, query);
  const tier = options.tier ?? null;
  const filter = options.document?.trim().toLowerCase() ?? "";
  const wants = (t: Tier) => tier === null || tier === t;
  const none = async (): Promise<MaterialResult[]> => [];

  const [knowledge, notes, cases] = await Promise.all([
    KNOWLEDGE_TIERS.some(wants) ? unlessFailed("knowledge", () => knowledgeResults(space, query, options.scope ?? null)) : none(),
    wants("note") ? unlessFailed("notes", () => noteResults(space, query)) : none(),
    wants("case") && !filter ? unlessFailed("cases", () => caseResults(space, query)) : none(),
  ]);

  const contains = (text: string | undefined) => !filter || (text ?? "").toLowerCase().includes(filter);
  const kept = [
    knowledge.filter((r) => wants(r.tier) && contains(r.document)),
    notes.filter((r) => contains(r.path)),
    cases,
  ];
  const ranked = applicableFirst(mergeRanked(kept, resultKey), (r) => r.applies ?? "applies");
  const page = ranked.slice(offset, offset + size);
  const next = offset + size < ranked.length ? encodeCursor(offset + size, query) : null;
  return { results: page, next_cursor: next, total: ranked.length };
}
