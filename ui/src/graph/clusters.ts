// Which machine each node belongs to (its cluster) and how deep it sits in the
// machine hierarchy, worked out over the whole graph for the colouring "By
// Equipment" and for the sizes and labels of the drawing. A knowledge node
// sits one step below the machine it is filed on, so the machines stand out
// and their knowledge gathers round them. Parent links arrive by sync and may
// form a cycle: every walk keeps a visited set and stops after 64 steps, a
// node on a cycle is "uncategorized", and its depth is the steps taken.
import { CATEGORIZED, PARENT_CHILD, type GraphData, type GraphNode } from "../foundation/stores/graphStore";
import type { NodePlace } from "./colors";

export const SHARED = "shared";
export const UNCATEGORIZED = "uncategorized";
export const MAX_WALK_STEPS = 64;

type Kind = "machine" | "group" | "other";

const kindOf = (node: GraphNode): Kind => {
  const t = node.metadata.nodeType;
  if (t === "tool_model" || t === "tool_family") return "machine";
  if (t === "category" || t === "vendor") return "group";
  return "other";
};

/** Each node's parent: along "parent_child" child to parent, along "categorized" node to its machine. */
function parentsOf(data: GraphData, types: readonly string[]): Map<string, string> {
  const parents = new Map<string, string>();
  for (const e of data.edges) {
    if (!types.includes(e.type)) continue;
    const [child, parent] = e.type === PARENT_CHILD ? [e.target, e.source] : [e.source, e.target];
    if (child !== parent && !parents.has(child)) parents.set(child, parent);
  }
  return parents;
}

/** The nodes on a cycle of parent links (each node has at most one parent, so each cycle is found once). */
function nodesOnCycles(ids: Iterable<string>, parents: Map<string, string>): Set<string> {
  const onCycle = new Set<string>();
  const state = new Map<string, "open" | "done">();
  for (const start of ids) {
    if (state.has(start)) continue;
    const path: string[] = [];
    let at: string | undefined = start;
    while (at !== undefined && !state.has(at)) {
      state.set(at, "open");
      path.push(at);
      at = parents.get(at);
    }
    if (at !== undefined && state.get(at) === "open") for (let i = path.indexOf(at); i < path.length; i++) onCycle.add(path[i]);
    for (const id of path) state.set(id, "done");
  }
  return onCycle;
}

/** The number of steps up to a node without a parent. */
function depthOf(id: string, parents: Map<string, string>): number {
  const seen = new Set([id]);
  let steps = 0;
  for (let at = parents.get(id); at !== undefined && steps < MAX_WALK_STEPS; at = parents.get(at)) {
    steps++;
    if (seen.has(at)) break;
    seen.add(at);
  }
  return steps;
}

export function machinePlaces(data: GraphData): Map<string, NodePlace> {
  const byId = new Map(data.nodes.map((n) => [n.id, n]));
  const parents = parentsOf(data, [PARENT_CHILD, CATEGORIZED]);
  const onCycle = nodesOnCycles(byId.keys(), parents);
  const children = new Map<string, string[]>();
  for (const [child, parent] of parents) {
    const list = children.get(parent);
    if (list) list.push(child);
    else children.set(parent, [child]);
  }

  const clusters = new Map<string, string>();

  // A group (category, vendor) takes the cluster its machine and group
  // children agree on; the children that inherit from it do not vote.
  const groupCluster = (id: string, level: number): string => {
    const known = clusters.get(id);
    if (known !== undefined) return known;
    let agreed: string | null = null;
    let split = false;
    for (const childId of children.get(id) ?? []) {
      const child = byId.get(childId);
      if (!child || kindOf(child) === "other") continue;
      const c = structuralCluster(child, level + 1);
      if (c === SHARED) continue;
      if (agreed === null) agreed = c;
      else if (agreed !== c) split = true;
    }
    const cluster = agreed === null || split ? SHARED : agreed;
    clusters.set(id, cluster);
    return cluster;
  };

  const structuralCluster = (node: GraphNode, level: number): string => {
    if (onCycle.has(node.id) || level > MAX_WALK_STEPS) return UNCATEGORIZED;
    return kindOf(node) === "machine" ? node.label : groupCluster(node.id, level);
  };

  // Any other node takes the cluster of the first machine or group above it.
  const inheritedCluster = (node: GraphNode): string => {
    if (onCycle.has(node.id)) return UNCATEGORIZED;
    const seen = new Set([node.id]);
    let at = parents.get(node.id);
    for (let steps = 0; at !== undefined && steps < MAX_WALK_STEPS && !seen.has(at); steps++) {
      seen.add(at);
      const above = byId.get(at);
      if (!above) return UNCATEGORIZED;
      if (kindOf(above) !== "other") return structuralCluster(above, 0);
      if (onCycle.has(at)) return UNCATEGORIZED;
      at = parents.get(at);
    }
    return UNCATEGORIZED;
  };

  const places = new Map<string, NodePlace>();
  for (const node of data.nodes) {
    const cluster = kindOf(node) === "other" ? inheritedCluster(node) : structuralCluster(node, 0);
    places.set(node.id, { cluster, depth: depthOf(node.id, parents) });
  }
  return places;
}
