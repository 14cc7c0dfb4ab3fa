// The causal links around an entity, level by level: downstream to what it
// brings about, upstream to what brings it about, each hop read the way its
// link type runs from cause to effect.
import { CAUSAL_LINK_TYPES } from "../../foundation/data";
import { causeAndEffect, type Provenance } from "./causalReading";
import { placeholders, readLinks } from "./linkRows";

export const CAUSAL_DEPTH = { min: 1, max: 3, default: 2 };
export const MAX_HOPS = 60;
export const CAUSAL_LINKS_PER_LEVEL = 200;

export type Direction = "downstream" | "upstream" | "both";

export interface CausalHop {
  depth: number;
  from: string;
  relation: string;
  to: string;
  rationale: string;
  provenance: Provenance;
  read_in: string | null;
  note?: "upstream";
}

/** The verb of a link's reading. */
export function causalVerb(type: string): string {
  if (type === "depends_on") return "depends on";
  if (type === "measured_by") return "is measured by";
  return type.replaceAll("_", " ");
}

export async function causalHops(space: string, startId: string, direction: Direction, depth: number): Promise<CausalHop[]> {
  const hops: CausalHop[] = [];
  const visited = new Set([startId]);
  let level = [startId];
  for (let d = 1; d <= depth && level.length > 0 && hops.length < MAX_HOPS; d++) {
    const links = await readLinks(space, {
      where: `l.link_type IN (${placeholders(CAUSAL_LINK_TYPES)}) AND (l.source_node_id IN (${placeholders(level)}) OR l.target_node_id IN (${placeholders(level)}))`,
      params: [...CAUSAL_LINK_TYPES, ...level, ...level],
      limit: CAUSAL_LINKS_PER_LEVEL,
    });
    const known = new Set(visited);
    const next: string[] = [];
    const reach = (id: string) => {
      if (!visited.has(id)) {
        visited.add(id);
        next.push(id);
      }
    };
    for (const link of links) {
      if (hops.length >= MAX_HOPS) break;
      const { cause, effect } = causeAndEffect(link);
      const hop = {
        depth: d,
        from: link.sourceTitle,
        relation: causalVerb(link.type),
        to: link.targetTitle,
        rationale: link.description,
        provenance: link.provenance,
        read_in: link.read_in,
      };
      if (direction !== "upstream" && known.has(cause) && !known.has(effect)) {
        hops.push(hop);
        reach(effect);
      } else if (direction !== "downstream" && known.has(effect) && !known.has(cause)) {
        hops.push({ ...hop, note: "upstream" });
        reach(cause);
      }
    }
    level = next;
  }
  return hops;
}
