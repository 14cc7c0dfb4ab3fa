// The knowledge search the correction and procedure tools read: full text over
// the space's nodes, filled up by meaning, with every node a correction
// replaced shown as its newest correction instead.
import { aiEmbed, vectorSearch } from "../../foundation/native";
import { ftsSearch, ftsTerms, rawQuery, spaceSql, warnEmbeddingFailure, type RawRow } from "../../foundation/data";
import { objectOf } from "../text";

export interface KnowledgeNodeHit {
  id: string;
  title: string;
  node_type: string;
  confidence: number | null;
  verified: boolean;
  page_start: number | null;
  page_end: number | null;
  section: string | null;
  /** The content's first 400 characters. */
  excerpt: string;
  document_id: string | null;
  document_name: string | null;
  /** The machine of the node's document (of the corrected node, for a correction shown in its place). */
  machine: string | null;
  spine_slot_id: string | null;
  metadata: Record<string, unknown>;
  /** The id of the node this correction is shown in place of. */
  correction_of?: string;
}

export interface NodeSearchOptions {
  /** Only these node types are answered. */
  types?: readonly string[];
}

const CORRECTION_ROUNDS = 3;

const COLUMNS =
  "n.id, n.title, n.node_type, n.confidence, n.verified_by_user, n.source_page_start, n.source_page_end, n.source_section, " +
  "substr(n.content, 1, 400), n.document_id, coalesce(d.original_name, d.filename), d.equipment_key, n.spine_slot_id, n.metadata";
const WITH_DOCUMENT = "LEFT JOIN kb_documents d ON d.id = n.document_id";

const text = (v: unknown): string | null => (typeof v === "string" ? v : null);
const number = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

function hitOf(r: RawRow): KnowledgeNodeHit {
  return {
    id: String(r[0]),
    title: text(r[1]) ?? "",
    node_type: text(r[2]) ?? "",
    confidence: number(r[3]),
    verified: r[4] === 1 || r[4] === true,
    page_start: number(r[5]),
    page_end: number(r[6]),
    section: text(r[7]),
    excerpt: text(r[8]) ?? "",
    document_id: text(r[9]),
    document_name: text(r[10]),
    machine: text(r[11]),
    spine_slot_id: text(r[12]),
    metadata: objectOf(r[13]),
  };
}

/** The nodes with these ids that are not archived, in the order asked. */
async function nodesById(ids: readonly string[]): Promise<KnowledgeNodeHit[]> {
  if (ids.length === 0) return [];
  const rows = await rawQuery(
    `SELECT ${COLUMNS} FROM kb_nodes n ${WITH_DOCUMENT} WHERE n.status != 'archived' AND n.id IN (${ids.map(() => "?").join(", ")})`,
    [...ids],
  );
  const byId = new Map(rows.map((r) => [String(r[0]), hitOf(r)]));
  return ids.map((id) => byId.get(id)).filter((h): h is KnowledgeNodeHit => h !== undefined);
}

async function fullTextNodes(space: string, query: string, limit: number): Promise<KnowledgeNodeHit[]> {
  const inSpace = spaceSql("n.org_id", space);
  const rows = await ftsSearch(
    `SELECT ${COLUMNS} FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid ${WITH_DOCUMENT} ` +
      `WHERE kb_nodes_fts MATCH ? AND n.status != 'archived' AND ${inSpace.sql} ORDER BY kb_nodes_fts.rank LIMIT ?`,
    ftsTerms(query, true),
    [...inSpace.params, limit],
  );
  return rows.map(hitOf);
}

/** Nodes similar in meaning; none when no embedding can be made. */
async function similarNodes(space: string, query: string, limit: number): Promise<string[]> {
  try {
    const embedding = (await aiEmbed([query]))?.embeddings?.[0];
    if (!embedding || embedding.length === 0) return [];
    const hits = ((await vectorSearch(embedding, space, limit)) ?? []) as { id: string }[];
    return hits.map((h) => h.id);
  } catch (e) {
    warnEmbeddingFailure("[knowledge] the search by meaning is unavailable", e);
    return [];
  }
}

/**
 * For each listed node, the newest non-archived node that corrects it: one
 * linked to it by "supersedes", or, for a correction, a newer correction of
 * the node it corrects.
 */
async function newestCorrections(ids: readonly string[]): Promise<Map<string, string>> {
  if (ids.length === 0) return new Map();
  const marks = ids.map(() => "?").join(", ");
  const rows = await rawQuery(
    "SELECT listed.id, c.id FROM (" +
      `SELECT l.target_node_id AS id, l.target_node_id AS corrected, NULL AS since FROM kb_links l WHERE l.link_type = 'supersedes' AND l.target_node_id IN (${marks}) ` +
      `UNION SELECT l.source_node_id, l.target_node_id, s.created_at FROM kb_links l JOIN kb_nodes s ON s.id = l.source_node_id WHERE l.link_type = 'supersedes' AND l.source_node_id IN (${marks})` +
      ") listed JOIN kb_links k ON k.link_type = 'supersedes' AND k.target_node_id = listed.corrected JOIN kb_nodes c ON c.id = k.source_node_id " +
      "WHERE c.status != 'archived' AND c.id != listed.id AND (listed.since IS NULL OR julianday(c.created_at) > julianday(listed.since)) " +
      "ORDER BY julianday(c.created_at) DESC, c.id DESC",
    [...ids, ...ids],
  );
  const newest = new Map<string, string>();
  for (const r of rows) if (!newest.has(String(r[0]))) newest.set(String(r[0]), String(r[1]));
  return newest;
}

async function showCorrections(hits: KnowledgeNodeHit[]): Promise<KnowledgeNodeHit[]> {
  let list = hits;
  for (let round = 0; round < CORRECTION_ROUNDS; round++) {
    const newest = await newestCorrections(list.map((h) => h.id));
    if (newest.size === 0) break;
    const corrections = new Map((await nodesById([...new Set(newest.values())])).map((c) => [c.id, c]));
    const next: KnowledgeNodeHit[] = [];
    for (const hit of list) {
      const correction = corrections.get(newest.get(hit.id) ?? "");
      if (!correction) next.push(hit);
      else if (!list.some((h) => h.id === correction.id) && !next.some((h) => h.id === correction.id))
        next.push({ ...correction, page_start: null, page_end: null, section: null, document_id: null, document_name: null, machine: hit.machine, correction_of: hit.correction_of ?? hit.id });
    }
    list = next;
  }
  return list;
}

export async function searchKnowledgeNodes(space: string, query: string, limit: number, options: NodeSearchOptions = {}): Promise<KnowledgeNodeHit[]> {
  const hits = await fullTextNodes(space, query, limit);
  if (hits.length < limit) {
    const listed = new Set(hits.map((h) => h.id));
    const more = (await similarNodes(space, query, limit)).filter((id) => !listed.has(id));
    hits.push(...(await nodesById(more)).slice(0, limit - hits.length));
  }
  const shown = await showCorrections(hits);
  return options.types && options.types.length > 0 ? shown.filter((h) => options.types!.includes(h.node_type)) : shown;
}
