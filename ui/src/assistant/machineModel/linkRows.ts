// The links the walks read: both ends in the space and not archived, with
// their titles and types, and the document the link was read in. A read that
// fails counts as finding no links.
import { rawQuery, spaceSql } from "../../foundation/data";
import { causeAndEffect, hopProvenance, readIn, type Provenance } from "./causalReading";

export interface WalkLink {
  id: string;
  source: string;
  target: string;
  type: string;
  description: string;
  provenance: Provenance;
  read_in: string | null;
  sourceTitle: string;
  targetTitle: string;
  sourceType: string;
  targetType: string;
}

export interface LinkQuery {
  /** A condition on `l` (the link), `s` and `t` (its ends); names are constants of the caller. */
  where: string;
  params: readonly unknown[];
  limit: number;
  /** Leave out ends merged into another node. */
  unmerged?: boolean;
}

const text = (v: unknown): string => (typeof v === "string" ? v : "");

export async function readLinks(space: string, q: LinkQuery): Promise<WalkLink[]> {
  const sourceSpace = spaceSql("s.org_id", space);
  const targetSpace = spaceSql("t.org_id", space);
  const unmerged = q.unmerged ? " AND s.merged_into IS NULL AND t.merged_into IS NULL" : "";
  try {
    const rows = await rawQuery(
      "SELECT l.id, l.source_node_id, l.target_node_id, l.link_type, l.origin, l.description, " +
        "coalesce(d.original_name, d.filename), l.source_page, s.title, t.title, s.node_type, t.node_type " +
        "FROM kb_links l JOIN kb_nodes s ON s.id = l.source_node_id JOIN kb_nodes t ON t.id = l.target_node_id " +
        "LEFT JOIN kb_documents d ON d.id = l.source_document_id " +
        `WHERE (${q.where}) AND s.status != 'archived' AND t.status != 'archived'${unmerged} ` +
        `AND ${sourceSpace.sql} AND ${targetSpace.sql} ORDER BY l.created_at, l.id LIMIT ?`,
      [...q.params, ...sourceSpace.params, ...targetSpace.params, q.limit],
    );
    return rows.map((r) => ({
      id: text(r[0]),
      source: text(r[1]),
      target: text(r[2]),
      type: text(r[3]),
      description: text(r[5]),
      provenance: hopProvenance(typeof r[4] === "string" ? r[4] : null),
      read_in: readIn(typeof r[6] === "string" && r[6] !== "" ? r[6] : null, typeof r[7] === "number" ? r[7] : null),
      sourceTitle: text(r[8]),
      targetTitle: text(r[9]),
      sourceType: text(r[10]),
      targetType: text(r[11]),
    }));
  } catch (e) {
    console.warn("[machine model] the links could not be read", e);
    return [];
  }
}

export const placeholders = (values: readonly unknown[]): string => values.map(() => "?").join(", ");

/** The title and node type of a link's end. */
export function endOf(link: WalkLink, id: string): { title: string; type: string } {
  return id === link.source ? { title: link.sourceTitle, type: link.sourceType } : { title: link.targetTitle, type: link.targetType };
}

export const causeOf = (link: WalkLink): string => causeAndEffect(link).cause;
export const effectOf = (link: WalkLink): string => causeAndEffect(link).effect;
