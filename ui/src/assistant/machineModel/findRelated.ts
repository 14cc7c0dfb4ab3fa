// The machine model around an entity, breadth first along links of any type
// (or one type), level by level.
import { rawQuery } from "../../foundation/data";
import { readLinks } from "./linkRows";

export const RELATED_DEPTH = { min: 1, max: 3, default: 1 };
export const LINKS_PER_NODE = 40;
export const MAX_RELATIONS = 80;
const MAX_TYPES_LISTED = 20;

export interface Relation {
  depth: number;
  link_type: string;
  description: string;
  from: string;
  from_id: string;
  to: string;
  to_id: string;
}

export async function relatedLinks(space: string, startId: string, linkType: string | null, depth: number): Promise<Relation[]> {
  const relations: Relation[] = [];
  const recorded = new Set<string>();
  const seen = new Set([startId]);
  let level = [startId];
  for (let d = 1; d <= depth && level.length > 0 && relations.length < MAX_RELATIONS; d++) {
    const next: string[] = [];
    for (const node of level) {
      if (relations.length >= MAX_RELATIONS) break;
      const links = await readLinks(space, {
        where: `(l.source_node_id = ? OR l.target_node_id = ?)${linkType ? " AND l.link_type = ?" : ""}`,
        params: linkType ? [node, node, linkType] : [node, node],
        limit: LINKS_PER_NODE,
      });
      for (const link of links) {
        if (recorded.has(link.id)) continue;
        recorded.add(link.id);
        relations.push({
          depth: d,
          link_type: link.type,
          description: link.description,
          from: link.sourceTitle,
          from_id: link.source,
          to: link.targetTitle,
          to_id: link.target,
        });
        const other = link.source === node ? link.target : link.source;
        if (!seen.has(other)) {
          seen.add(other);
          next.push(other);
        }
      }
    }
    level = next;
  }
  return relations.slice(0, MAX_RELATIONS);
}

/** The distinct types of the links an entity has, for the note when a type filter found nothing. */
export async function linkTypesOf(nodeId: string): Promise<string[]> {
  const rows = await rawQuery(
    "SELECT DISTINCT link_type FROM kb_links WHERE (source_node_id = ? OR target_node_id = ?) AND link_type IS NOT NULL ORDER BY link_type LIMIT ?",
    [nodeId, nodeId, MAX_TYPES_LISTED],
  ).catch(() => []);
  return rows.map((r) => String(r[0]));
}
