// The document a tool names: by id, or a name that contains the text, else a
// name that matches the text's words in order whatever stands between them
// ("bw300 service manual" finds "BW300_Service-Manual v2.pdf"). The pattern
// is bound, never written into the statement.
import { rawQuery, spaceSql, type RawRow } from "../../../foundation/data";
import { containsPattern } from "../likePattern";

export interface FoundDocument {
  id: string;
  name: string;
  docKind: string | null;
  pageCount: number | null;
  extractionState: string | null;
  structureMap: unknown;
  deepReadRanges: unknown;
}

const COLUMNS = "id, coalesce(original_name, filename, ''), doc_kind, page_count, extraction_state, structure_map, deep_read_ranges";

function documentOf(r: RawRow): FoundDocument {
  let ranges: unknown = r[6];
  if (typeof ranges === "string") {
    try {
      ranges = JSON.parse(ranges);
    } catch {
      ranges = [];
    }
  }
  return {
    id: String(r[0]),
    name: String(r[1] ?? ""),
    docKind: typeof r[2] === "string" ? r[2] : null,
    pageCount: typeof r[3] === "number" ? r[3] : null,
    extractionState: typeof r[4] === "string" ? r[4] : null,
    structureMap: r[5],
    deepReadRanges: Array.isArray(ranges) ? ranges : [],
  };
}

/** The text without its extension, each run of other characters than letters and digits a wildcard. */
export function wordsPattern(text: string): string | null {
  const stem = text.trim().replace(/\.[A-Za-z0-9]{1,5}$/, "");
  const words = stem.split(/[^\p{L}\p{N}]+/u).filter(Boolean);
  return words.length > 0 ? `%${words.join("%")}%` : null;
}

export async function findDocument(space: string, text: string): Promise<FoundDocument | null> {
  const wanted = text.trim();
  if (!wanted) return null;
  const inSpace = spaceSql("org_id", space);
  const first = async (condition: string, params: unknown[]) =>
    (await rawQuery(`SELECT ${COLUMNS} FROM kb_documents WHERE ${inSpace.sql} AND (${condition}) ORDER BY created_at, id LIMIT 1`, [...inSpace.params, ...params]))[0];
  const contains = containsPattern(wanted);
  const row =
    (await first("id = ? OR original_name LIKE ? ESCAPE '\\' OR filename LIKE ? ESCAPE '\\'", [wanted, contains, contains])) ??
    (wordsPattern(wanted) ? await first("original_name LIKE ?", [wordsPattern(wanted)]) : undefined);
  return row ? documentOf(row) : null;
}
