// The walk behind upstream_causes and predict: from a node up to its causes
// or down to its effects, level by level, each node reached once with the
// chain of readings that led there. It is bounded by depth, by the nodes
// reached and by the links one level may read.
import { CAUSAL_LINK_TYPES } from "../../foundation/data";
import {
  BACKWARD_CAUSAL_TYPES,
  FORWARD_CAUSAL_TYPES,
  causalReading,
  causeAndEffect,
  chainProvenance,
  type Provenance,
} from "./causalReading";
import { endOf, placeholders, readLinks } from "./linkRows";

export const CHAIN_DEPTH = { min: 1, max: 4, default: 2 };
export const MAX_REACHED = 40;
export const CHAIN_LINKS_PER_LEVEL = 300;

export type WalkDirection = "up" | "down";

export interface ReachedNode {
  id: string;
  title: string;
  node_type: string;
  depth: number;
  chain: string;
  provenance: Provenance;
  read_in: string | null;
}

export interface CausalWalk {
  reached: ReachedNode[];
  cut: boolean;
}

interface Trail {
  readings: string[];
  provenances: Provenance[];
  places: string[];
}

/** The walk's depth: rounded and kept within 1 to 4, 2 when not given. */
export function chainDepth(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return CHAIN_DEPTH.default;
  return Math.min(CHAIN_DEPTH.max, Math.max(CHAIN_DEPTH.min, Math.round(value)));
}

/** Links of these types whose effect side (walking up) or cause side (walking down) is in the level. */
function levelCondition(direction: WalkDirection, level: readonly string[], withMeasuring: boolean) {
  const backward = BACKWARD_CAUSAL_TYPES.filter((t) => withMeasuring || t !== "measured_by");
  // Walking up, the effect is the target of a forward link and the source of a backward one.
  const [forwardEnd, backwardEnd] = direction === "up" ? ["l.target_node_id", "l.source_node_id"] : ["l.source_node_id", "l.target_node_id"];
  return {
    where:
      `(l.link_type IN (${placeholders(FORWARD_CAUSAL_TYPES)}) AND ${forwardEnd} IN (${placeholders(level)})) OR ` +
      `(l.link_type IN (${placeholders(backward)}) AND ${backwardEnd} IN (${placeholders(level)}))`,
    params: [...FORWARD_CAUSAL_TYPES, ...level, ...backward, ...level],
  };
}

export async function causalWalk(space: string, startId: string, direction: WalkDirection, depth: number): Promise<CausalWalk> {
  const reached: ReachedNode[] = [];
  const trails = new Map<string, Trail>([[startId, { readings: [], provenances: [], places: [] }]]);
  let cut = false;
  let level = [startId];
  for (let d = 1; d <= depth && level.length > 0 && !cut; d++) {
    const links = await readLinks(space, { ...levelCondition(direction, level, d === 1), limit: CHAIN_LINKS_PER_LEVEL, unmerged: true });
    if (links.length >= CHAIN_LINKS_PER_LEVEL) cut = true;
    const inLevel = new Set(level);
    const next: string[] = [];
    for (const link of links) {
      if (!(CAUSAL_LINK_TYPES as readonly string[]).includes(link.type)) continue;
      const { cause, effect } = causeAndEffect(link);
      const [from, to] = direction === "up" ? [effect, cause] : [cause, effect];
      if (!inLevel.has(from) || trails.has(to)) continue;
      const before = trails.get(from)!;
      const reading = causalReading(link.type, link.sourceTitle, link.targetTitle);
      const trail: Trail = {
        readings: direction === "up" ? [reading, ...before.readings] : [...before.readings, reading],
        provenances: [...before.provenances, link.provenance],
        places: !link.read_in || before.places.includes(link.read_in) ? before.places : direction === "up" ? [link.read_in, ...before.places] : [...before.places, link.read_in],
      };
      trails.set(to, trail);
      const end = endOf(link, to);
      reached.push({
        id: to,
        title: end.title,
        node_type: end.type,
        depth: d,
        chain: trail.readings.join("; "),
        provenance: chainProvenance(trail.provenances),
        read_in: trail.places.length > 0 ? trail.places.join("; ") : null,
      });
      next.push(to);
      if (reached.length >= MAX_REACHED) {
        cut = true;
        break;
      }
    }
    level = next;
  }
  return { reached, cut };
}

export const cutNote = (count: number): string =>
  `The walk stopped at ${count} nodes, so this is not everything: walk again from a specific one, or with less depth.`;
