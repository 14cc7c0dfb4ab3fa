// The nodes a section may be about already ("anchors"), found by full text
// among the machine's knowledge, with the contract fields each still lacks.
import { rawQuery, spaceSql } from "../../../foundation/data";
import { hasValue } from "../../contract/completeness";
import { APPLICABILITY_KEYS, contractOf } from "../../contract/informationContract";
import { claimOf, STATEMENT_TYPE } from "../../statements/statement";
import { cut, objectOf } from "../../text";

const MAX_TERMS = 12;

export interface Anchor {
  id: string;
  title: string;
  node_type: string;
  empty_fields: string[];
  claim?: string;
}

export interface AnchorSearch {
  orgId: string;
  texts: readonly string[];
  limit?: number;
  scopeKeys?: readonly string[] | null;
  documentId?: string | null;
  pages?: { start: number; end: number } | null;
}

/** Distinct words longer than three characters, in order, as quoted prefix terms. */
export function anchorTerms(texts: readonly string[]): string[] {
  const words: string[] = [];
  for (const text of texts)
    for (const w of text.toLowerCase().replace(/[^\p{L}\p{N}\s-]/gu, " ").split(/\s+/))
      if (w.length > 3 && !words.includes(w)) words.push(w);
  return words.slice(0, MAX_TERMS).map((w) => `"${w}"*`);
}

function emptyFields(nodeType: string, metadata: Record<string, unknown>, ownAndOverlapping: boolean): string[] {
  const out = (contractOf(nodeType)?.fields ?? []).filter((f) => !hasValue(metadata[f.key])).map((f) => f.key);
  if (ownAndOverlapping && nodeType !== STATEMENT_TYPE && !APPLICABILITY_KEYS.some((k) => hasValue(metadata[k]))) out.push("valid_for");
  return out;
}

export async function findAnchors(s: AnchorSearch): Promise<Anchor[]> {
  const terms = anchorTerms(s.texts);
  if (terms.length === 0) return [];
  const inSpace = spaceSql("n.org_id", s.orgId);
  const keys = s.scopeKeys && s.scopeKeys.length > 0 ? [...s.scopeKeys] : null;
  const marks = (n: number) => new Array(n).fill("?").join(", ");
  const scope = keys
    ? ` AND (n.document_id IS NULL OR n.document_id IN (SELECT id FROM kb_documents WHERE equipment_key IN (${marks(keys.length)})))` +
      ` AND (n.node_type <> ? OR json_extract(n.metadata, '$.equipment_key') IN (${marks(keys.length)}))`
    : " AND n.node_type <> ?";
  const params = keys ? [...keys, STATEMENT_TYPE, ...keys] : [STATEMENT_TYPE];
  try {
    const rows = await rawQuery(
      "SELECT n.id, n.title, n.node_type, n.metadata, n.document_id, n.source_page_start, n.source_page_end, n.content " +
        "FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid WHERE kb_nodes_fts MATCH ? " +
        `AND n.status <> 'archived' AND n.merged_into IS NULL AND n.node_type NOT IN ('section', 'document_metadata') AND ${inSpace.sql}${scope} ` +
        "ORDER BY kb_nodes_fts.rank LIMIT ?",
      [terms.join(" OR "), ...inSpace.params, ...params, s.limit ?? 10],
    );
    return rows.map((r) => {
      const nodeType = String(r[2] ?? "");
      const metadata = objectOf(r[3]);
      const start = Number(r[5] ?? NaN);
      const end = Number(r[6] ?? start);
      const overlaps = s.pages != null && Number.isFinite(start) && start <= s.pages.end && end >= s.pages.start;
      const anchor: Anchor = {
        id: String(r[0]),
        title: cut(String(r[1] ?? ""), 120),
        node_type: nodeType,
        empty_fields: emptyFields(nodeType, metadata, r[4] != null && r[4] === s.documentId && overlaps),
      };
      if (nodeType === STATEMENT_TYPE) anchor.claim = cut(claimOf(String(r[7] ?? "")), 400);
      return anchor;
    });
  } catch (e) {
    console.warn("[extractionV2] anchor search failed", e);
    return [];
  }
}
