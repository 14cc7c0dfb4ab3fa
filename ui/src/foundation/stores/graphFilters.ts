// The graph's two filters. Neither drops a node: each answers the same nodes
// with a relevance, which the view turns into opacity, so a filter never
// rebuilds the picture. Every walk keeps a visited set, so parent links that
// form a cycle (records arrive by sync) cannot hang it.
import { PARENT_CHILD, type GraphData, type GraphEdge, type GraphNode } from "./graphData";

export const SEARCH_RELEVANCE = { matched: 1, descendant: 0.85, ancestor: 0.7, neighbour: 0.6, rest: 0.08 } as const;
export const FOCUS_RELEVANCE = { centre: 1, neighbour: 0.9, secondRing: 0.5, rest: 0.05 } as const;

const withRelevance = (data: GraphData, relevanceOf: (node: GraphNode) => number): GraphData => ({
  nodes: data.nodes.map((n) => ({ ...n, relevance: relevanceOf(n) })),
  edges: data.edges,
});

function adjacency(edges: readonly GraphEdge[], keep: (e: GraphEdge) => boolean, from: "source" | "target"): Map<string, string[]> {
  const to = from === "source" ? "target" : "source";
  const out = new Map<string, string[]>();
  for (const e of edges) {
    if (!keep(e)) continue;
    const list = out.get(e[from]);
    if (list) list.push(e[to]);
    else out.set(e[from], [e[to]]);
  }
  return out;
}

/** Every node reachable from `starts` along `next`, the starts themselves left out unless reached again. */
function reachable(starts: Iterable<string>, next: Map<string, string[]>): Set<string> {
  const seen = new Set<string>();
  const queue = [...starts];
  for (let i = 0; i < queue.length; i++) {
    for (const id of next.get(queue[i]) ?? []) {
      if (seen.has(id)) continue;
      seen.add(id);
      queue.push(id);
    }
  }
  return seen;
}

const contains = (value: string | undefined, needle: string) => (value ?? "").toLowerCase().includes(needle);

/** Whether the node's label, summary, node type or source section holds the text (case-insensitive). */
export function nodeMatchesText(node: GraphNode, text: string): boolean {
  const needle = text.toLowerCase();
  const { summary, nodeType, sourceSection } = node.metadata;
  return contains(node.label, needle) || contains(summary, needle) || contains(nodeType, needle) || contains(sourceSection, needle);
}

/**
 * Matched nodes (the given ids and the text matches) at full relevance; along
 * the machine hierarchy their subtrees and their parents; then the nodes any
 * other edge joins to a match; the rest fades.
 */
export function applySearchFilter(data: GraphData, text: string, matchedIds: Iterable<string> = []): GraphData {
  const matched = new Set(matchedIds);
  const needle = text.trim();
  if (needle) for (const n of data.nodes) if (nodeMatchesText(n, needle)) matched.add(n.id);

  const isHierarchy = (e: GraphEdge) => e.type === PARENT_CHILD;
  const descendants = reachable(matched, adjacency(data.edges, isHierarchy, "source"));
  const ancestors = reachable(matched, adjacency(data.edges, isHierarchy, "target"));
  const neighbours = new Set<string>();
  for (const e of data.edges) {
    if (isHierarchy(e)) continue;
    if (matched.has(e.source)) neighbours.add(e.target);
    if (matched.has(e.target)) neighbours.add(e.source);
  }
  return withRelevance(data, ({ id }) => {
    if (matched.has(id)) return SEARCH_RELEVANCE.matched;
    if (descendants.has(id)) return SEARCH_RELEVANCE.descendant;
    if (ancestors.has(id)) return SEARCH_RELEVANCE.ancestor;
    if (neighbours.has(id)) return SEARCH_RELEVANCE.neighbour;
    return SEARCH_RELEVANCE.rest;
  });
}

/** The case (or any node) in focus, its direct neighbours, their neighbours, and the rest faded. */
export function applyInvestigationFilter(data: GraphData, nodeId: string): GraphData {
  const around = new Map<string, Set<string>>();
  const join = (a: string, b: string) => {
    const set = around.get(a);
    if (set) set.add(b);
    else around.set(a, new Set([b]));
  };
  for (const e of data.edges) {
    join(e.source, e.target);
    join(e.target, e.source);
  }
  const first = around.get(nodeId) ?? new Set<string>();
  const second = new Set<string>();
  for (const id of first) for (const next of around.get(id) ?? []) second.add(next);
  return withRelevance(data, ({ id }) => {
    if (id === nodeId) return FOCUS_RELEVANCE.centre;
    if (first.has(id)) return FOCUS_RELEVANCE.neighbour;
    if (second.has(id)) return FOCUS_RELEVANCE.secondRing;
    return FOCUS_RELEVANCE.rest;
  });
}
