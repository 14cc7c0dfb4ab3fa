// The knowledge-base hits quick ask shows the model: the question's longer
// words as quoted prefix terms (all of them, else any), six nodes of this
// space by rank that are not archived, each as one line with its source, its
// pages and the machine area it is filed under.
import { ftsSearch, ftsTerms, spaceSql, type RawRow } from "../../foundation/data";
import { getSlotPaths } from "../../knowledge/spine";

const MIN_WORD = 3;
const MAX_TERMS = 8;
const HITS = 6;
const CONTENT_CHARS = 500;

/** The question's words longer than two characters, the first 8, quotes removed. */
export function quickAskTerms(question: string): string[] {
  const words = question.split(/\s+/).filter((w) => w.length >= MIN_WORD).slice(0, MAX_TERMS);
  return ftsTerms(words.join(" "));
}

export interface RetrievedHit {
  title: string;
  content: string;
  document: string | null;
  firstPage: number | null;
  lastPage: number | null;
  areaId: string | null;
}

const pageOf = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : null);

export function retrievedLine(hit: RetrievedHit, areaPaths: ReadonlyMap<string, string>): string {
  let source = hit.document || "knowledge";
  if (hit.firstPage !== null) {
    source += ` p.${hit.firstPage}`;
    if (hit.lastPage !== null && hit.lastPage !== hit.firstPage) source += `-${hit.lastPage}`;
  }
  const path = hit.areaId ? areaPaths.get(hit.areaId) : undefined;
  if (path) source += ` | ${path}`;
  return `[${source}] ${hit.title}: ${hit.content.slice(0, CONTENT_CHARS)}`;
}

const hitOf = (row: RawRow): RetrievedHit => ({
  title: String(row[0] ?? ""),
  content: String(row[1] ?? ""),
  document: row[2] === null || row[2] === undefined ? null : String(row[2]),
  firstPage: pageOf(row[3]),
  lastPage: pageOf(row[4]),
  areaId: row[5] === null || row[5] === undefined ? null : String(row[5]),
});

/** The lines joined by blank lines; "" without terms, hits or on any failure. */
export async function retrievedKnowledge(orgId: string, question: string): Promise<string> {
  const terms = quickAskTerms(question);
  if (terms.length === 0) return "";
  try {
    const inSpace = spaceSql("n.org_id", orgId);
    const rows = await ftsSearch(
      `SELECT n.title, substr(n.content, 1, ${CONTENT_CHARS}), d.original_name, n.source_page_start, n.source_page_end, n.spine_slot_id ` +
        "FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid LEFT JOIN kb_documents d ON d.id = n.document_id " +
        `WHERE kb_nodes_fts MATCH ? AND n.status != 'archived' AND ${inSpace.sql} ORDER BY kb_nodes_fts.rank LIMIT ${HITS}`,
      terms,
      inSpace.params,
    );
    if (rows.length === 0) return "";
    const paths = await getSlotPaths(orgId).catch(() => new Map<string, string>());
    return rows.map((r) => retrievedLine(hitOf(r), paths)).join("\n\n");
  } catch (e) {
    console.warn("[quick ask] the knowledge search failed", e);
    return "";
  }
}
