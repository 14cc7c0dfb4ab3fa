// Sections of the space's documents whose titles name what was searched for,
// read from the documents' structure maps: where to read in depth when the
// stored knowledge says nothing yet.
import { rawQuery, spaceSql } from "../../../foundation/data";
import { objectOf } from "../../../knowledge/text";

export interface SectionMatch {
  document: string;
  document_id: string;
  [member: string]: unknown;
}

/** Words longer than three characters, lower case. */
const longWords = (query: string): string[] =>
  query
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((w) => w.length > 3);

export async function matchDocumentSections(space: string, query: string, documentFilter: string, limit: number): Promise<SectionMatch[]> {
  const wanted = query.trim().toLowerCase();
  if (!wanted || limit <= 0) return [];
  const words = longWords(wanted);
  const filter = documentFilter.trim().toLowerCase();
  const inSpace = spaceSql("org_id", space);
  const rows = await rawQuery(
    `SELECT id, coalesce(original_name, filename, ''), structure_map FROM kb_documents WHERE ${inSpace.sql} AND structure_map IS NOT NULL ORDER BY created_at, id`,
    inSpace.params,
  ).catch((e: unknown) => {
    console.warn("[materials] the document sections could not be read", e);
    return [];
  });
  const found: SectionMatch[] = [];
  for (const [id, name, map] of rows) {
    const document = String(name ?? "");
    if (filter && !document.toLowerCase().includes(filter)) continue;
    const sections = objectOf(map).sections;
    if (!Array.isArray(sections)) continue;
    for (const section of sections) {
      const s = objectOf(section);
      const title = typeof s.title === "string" ? s.title.toLowerCase() : "";
      if (!title || !(title.includes(wanted) || words.some((w) => title.includes(w)))) continue;
      found.push({ ...s, document, document_id: String(id) });
      if (found.length >= limit) return found;
    }
  }
  return found;
}
