// Writing and finding link rows. A link is one row per source, target and
// type (the native unique index), so an insert that meets an identical row,
// even one written a moment ago by a concurrent reader, is skipped.
import { bridgeDb, newId, rawQuery } from "../../foundation/data";

export interface NewLink {
  sourceId: string;
  targetId: string;
  type: string;
  origin: string;
  description?: string | null;
  documentId?: string | null;
  page?: number | null;
  aiSuggested?: boolean;
  confirmedBy?: string | null;
}

/** A plain insert: inside a batch, a row that already exists fails the whole batch. */
export function insertLinkQuery(link: NewLink, id = newId()) {
  return bridgeDb
    .insertInto("kb_links")
    .values({
      id,
      source_node_id: link.sourceId,
      target_node_id: link.targetId,
      link_type: link.type,
      origin: link.origin,
      ai_suggested: link.aiSuggested ?? true,
      confirmed_by: link.confirmedBy ?? null,
      description: link.description ?? null,
      source_document_id: link.documentId ?? null,
      source_page: link.page ?? null,
    });
}

/** The insert that skips a row identical in source, target and type. */
export const insertLinkUnlessPresent = (link: NewLink) =>
  insertLinkQuery(link).onConflict((oc) => oc.columns(["source_node_id", "target_node_id", "link_type"]).doNothing());

/** Inserts the link unless an identical one exists; answers whether this call wrote it. */
export async function insertLinkOnce(link: NewLink): Promise<boolean> {
  // A write with RETURNING goes as a read, so the row that was written comes back.
  const compiled = insertLinkUnlessPresent(link).returning("id").compile();
  const rows = await rawQuery(compiled.sql, compiled.parameters);
  return rows.length > 0;
}

/** The id of the link with these ends and type, or null. */
export async function findLink(sourceId: string, targetId: string, type: string): Promise<string | null> {
  const row = await bridgeDb
    .selectFrom("kb_links")
    .select("id")
    .where("source_node_id", "=", sourceId)
    .where("target_node_id", "=", targetId)
    .where("link_type", "=", type)
    .executeTakeFirst();
  return row?.id ?? null;
}
