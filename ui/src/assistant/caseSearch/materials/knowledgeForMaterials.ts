// The knowledge list of the material search: full text first, filled from the
// vector index, with every corrected node replaced by the node that corrects it.
import { ftsSearch, ftsTerms, rawQuery, spaceSql, warnEmbeddingFailure, type RawRow } from "../../../foundation/data";
import { aiEmbed, vectorSearch } from "../../../foundation/native";
import { getSlotPaths } from "../../../knowledge/spine";
import { objectOf } from "../../../knowledge/text";

export const EXCERPT_CHARS = 400;
const CORRECTION_PASSES = 3;

export interface MaterialNode {
  id: string;
  title: string;
  node_type: string;
  confidence: number | null;
  verified: boolean;
  page_start: number | null;
  page_end: number | null;
  section: string | null;
  excerpt: string;
  document: string | null;
  document_id: string | null;
  /** The node's place in the machine tree. */
  area: string | null;
  metadata: Record<string, unknown>;
  /** The id of the corrected node this one stands in for. */
  correction_of?: string;
}

// Column names are constants; `n` is the node, `d` its document.
const NODE_FIELDS =
  `n.id, n.title, n.node_type, n.confidence, n.verified_by_user, n.source_page_start, n.source_page_end, n.source_section, ` +
  `substr(coalesce(n.content, ''), 1, ${EXCERPT_CHARS}), coalesce(d.original_name, d.filename), n.document_id, n.spine_slot_id, n.metadata`;
const WITH_DOCUMENT = "LEFT JOIN kb_documents d ON d.id = n.document_id";

const numberOrNull = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
const textOrNull = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);

function nodeOf(r: RawRow, areas: ReadonlyMap<string, string>): MaterialNode {
  const slot = textOrNull(r[11]);
  return {
    id: String(r[0]),
    title: String(r[1] ?? ""),
    node_type: String(r[2] ?? ""),
    confidence: numberOrNull(r[3]),
    verified: r[4] === 1 || r[4] === true,
    page_start: numberOrNull(r[5]),
    page_end: numberOrNull(r[6]),
    section: textOrNull(r[7]),
    excerpt: String(r[8] ?? ""),
    document: textOrNull(r[9]),
    document_id: textOrNull(r[10]),
    area: slot ? (areas.get(slot) ?? null) : null,
    metadata: objectOf(r[12]),
  };
}

const warnEmpty =
  (what: string) =>
  (e: unknown): RawRow[] => {
    console.warn(`[materials] ${what} failed`, e);
    return [];
  };

async function fullTextRows(space: string, query: string, limit: number): Promise<RawRow[]> {
  const inSpace = spaceSql("n.org_id", space);
  return ftsSearch(
    `SELECT ${NODE_FIELDS} FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid ${WITH_DOCUMENT} ` +
      `WHERE kb_nodes_fts MATCH ? AND n.status != 'archived' AND ${inSpace.sql} ORDER BY kb_nodes_fts.rank LIMIT ?`,
    ftsTerms(query, true),
    [...inSpace.params, limit],
    { dropSmallWords: true },
  ).catch(warnEmpty("the full-text search"));
}

/** The rows of these nodes that are in the space and not archived, in the order given. */
async function rowsByIds(space: string, ids: readonly string[]): Promise<RawRow[]> {
  if (ids.length === 0) return [];
  const inSpace = spaceSql("n.org_id", space);
  const rows = await rawQuery(
    `SELECT ${NODE_FIELDS} FROM kb_nodes n ${WITH_DOCUMENT} WHERE n.id IN (${ids.map(() => "?").join(", ")}) ` +
      `AND n.status != 'archived' AND ${inSpace.sql}`,
    [...ids, ...inSpace.params],
  );
  const byId = new Map(rows.map((r) => [String(r[0]), r]));
  return ids.flatMap((id) => (byId.has(id) ? [byId.get(id)!] : []));
}

async function vectorRows(space: string, query: string, want: number, listed: ReadonlySet<string>): Promise<RawRow[]> {
  try {
    const embedding = (await aiEmbed([query]))?.embeddings?.[0];
    if (!embedding || embedding.length === 0) return [];
    const hits = ((await vectorSearch(embedding, space, want + listed.size)) ?? []) as { id?: unknown }[];
    const ids = hits.map((h) => String(h.id ?? "")).filter((id) => id !== "" && !listed.has(id));
    return (await rowsByIds(space, ids)).slice(0, want);
  } catch (e) {
    warnEmbeddingFailure("[materials] the vector search is unavailable", e);
    return [];
  }
}

/** For each listed node, the newest non-archived node of the space that supersedes it. */
async function supersedingRows(space: string, ids: readonly string[]): Promise<Map<string, RawRow>> {
  if (ids.length === 0) return new Map();
  const inSpace = spaceSql("n.org_id", space);
  const rows = await rawQuery(
    `SELECT l.target_node_id, ${NODE_FIELDS} FROM kb_links l JOIN kb_nodes n ON n.id = l.source_node_id ${WITH_DOCUMENT} ` +
      `WHERE l.link_type = 'supersedes' AND l.target_node_id IN (${ids.map(() => "?").join(", ")}) ` +
      `AND l.source_node_id != l.target_node_id AND n.status != 'archived' AND ${inSpace.sql} ` +
      `ORDER BY n.updated_at DESC, n.id`,
    [...ids, ...inSpace.params],
  ).catch(warnEmpty("the corrections' read"));
  const newest = new Map<string, RawRow>();
  for (const r of rows) if (!newest.has(String(r[0]))) newest.set(String(r[0]), r.slice(1));
  return newest;
}

/** A corrected node gives way to its correction; pages, section and document were the old node's. */
async function applyCorrections(space: string, nodes: MaterialNode[], areas: ReadonlyMap<string, string>): Promise<MaterialNode[]> {
  let list = nodes;
  for (let pass = 0; pass < CORRECTION_PASSES; pass++) {
    const newer = await supersedingRows(space, list.map((n) => n.id));
    if (newer.size === 0) break;
    const listed = new Set(list.map((n) => n.id));
    const next: MaterialNode[] = [];
    for (const node of list) {
      const row = newer.get(node.id);
      if (!row) next.push(node);
      else if (!listed.has(String(row[0]))) {
        listed.add(String(row[0]));
        next.push({ ...nodeOf(row, areas), correction_of: node.id, page_start: null, page_end: null, section: null, document: null, document_id: null });
      }
    }
    list = next;
  }
  return list;
}

export async function searchKnowledgeForMaterials(space: string, query: string, limit: number): Promise<MaterialNode[]> {
  const areas = await getSlotPaths(space).catch(() => new Map<string, string>());
  const rows = await fullTextRows(space, query, limit);
  if (rows.length < limit) rows.push(...(await vectorRows(space, query, limit - rows.length, new Set(rows.map((r) => String(r[0]))))));
  return applyCorrections(space, rows.map((r) => nodeOf(r, areas)), areas);
}
