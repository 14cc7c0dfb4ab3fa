// The space's documents as the system prompt lists them, and how far each
// has been read in depth with the knowledge it has given so far.
import { sql } from "kysely";

import { bridgeDb, counted as plural } from "../../../foundation/data";
import { readingStateText } from "../../../knowledge/index";

export interface DocumentBlocks {
  /** One line per document: its name, kind and page count. */
  list: string;
  /** One line per document: its reading state and its knowledge nodes. */
  readingState: string;
}


export async function documentBlocks(orgId: string): Promise<DocumentBlocks> {
  const [documents, counts] = await Promise.all([
    bridgeDb
      .selectFrom("kb_documents")
      .select(["id", "original_name", "filename", "doc_kind", "page_count", "deep_read_ranges", "extraction_state"])
      .where("org_id", "=", orgId)
      .orderBy("created_at")
      .orderBy("id")
      .execute(),
    bridgeDb
      .selectFrom("kb_nodes")
      .select(["document_id", sql<number>`count(*)`.as("nodes")])
      .where("org_id", "=", orgId)
      .where("document_id", "is not", null)
      .groupBy("document_id")
      .execute(),
  ]);
  const nodes = new Map(counts.map((c) => [c.document_id, Number(c.nodes)]));
  const list: string[] = [];
  const states: string[] = [];
  for (const d of documents) {
    const name = d.original_name || d.filename || d.id;
    const pages = typeof d.page_count === "number" && d.page_count > 0 ? `, ${plural(d.page_count, "page", "pages")}` : "";
    list.push(`- ${name} (${d.doc_kind || "document"}${pages})`);
    const state = readingStateText({ pageCount: d.page_count, deepReadRanges: d.deep_read_ranges, extractionState: d.extraction_state });
    states.push(`- ${name}: ${state}, ${plural(nodes.get(d.id) ?? 0, "knowledge node", "knowledge nodes")}`);
  }
  return { list: list.join("\n"), readingState: states.join("\n") };
}
