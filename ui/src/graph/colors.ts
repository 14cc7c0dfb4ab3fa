// The graph's colours: the three colourings of a node and the tables behind
// them, and the colours of the link types.
import type { GraphColorMode, GraphNode, GraphNodeType } from "../foundation/stores/graphStore";
import { textHash } from "./textHash";

export const COLOR_MODE_LABELS: Readonly<Record<GraphColorMode, string>> = {
  equipment: "By Equipment",
  document: "By Document",
  type: "By Type",
};

export interface Hsl {
  h: number;
  s: number;
  l: number;
}

/** The machine areas' hues, and the two clusters that are no area. */
export const DOMAIN_HUES: Readonly<Record<string, Hsl>> = {
  lithography: { h: 215, s: 75, l: 48 },
  etch: { h: 8, s: 75, l: 50 },
  deposition: { h: 38, s: 80, l: 45 },
  metrology: { h: 168, s: 65, l: 40 },
  cmp: { h: 275, s: 60, l: 50 },
  cleaning: { h: 145, s: 60, l: 40 },
  "test & sort": { h: 330, s: 60, l: 48 },
  shared: { h: 220, s: 15, l: 55 },
  uncategorized: { h: 220, s: 10, l: 50 },
};

export const DEFAULT_NODE_COLOR = "hsl(220, 10%, 55%)";

export const NODE_TYPE_COLORS: Readonly<Record<string, string>> = {
  figure: "#8b8b94",
  component: "hsl(215, 15%, 55%)",
  subsystem: "hsl(255, 45%, 55%)",
  sw_module: "hsl(300, 45%, 50%)",
  signal: "hsl(180, 55%, 42%)",
  parameter: "hsl(190, 70%, 45%)",
  procedure: "hsl(145, 60%, 40%)",
  defect_class: "hsl(15, 70%, 48%)",
  fact: "hsl(220, 10%, 60%)",
  specification: "hsl(215, 70%, 50%)",
  error_code: "hsl(0, 70%, 50%)",
  warning: "hsl(38, 80%, 50%)",
  troubleshooting: "hsl(25, 80%, 50%)",
  principle: "hsl(240, 50%, 55%)",
  lesson: "hsl(48, 70%, 45%)",
  document_metadata: "hsl(30, 8%, 58%)",
  expert_statement: "hsl(175, 35%, 40%)",
};

/** The link types drawn in a colour of their own; every other type is drawn in the theme's muted colour. */
export const LINK_TYPE_COLORS: Readonly<Record<string, string>> = {
  causes: "hsl(0, 70%, 55%)",
  mitigates: "hsl(145, 65%, 42%)",
  resolves: "hsl(168, 60%, 40%)",
  requires: "hsl(215, 65%, 55%)",
  depends_on: "hsl(200, 60%, 55%)",
  controls: "hsl(255, 50%, 58%)",
  measured_by: "hsl(185, 60%, 45%)",
  contradicts: "hsl(280, 55%, 55%)",
  conflicts_with: "hsl(320, 55%, 55%)",
  supersedes: "hsl(28, 75%, 50%)",
  contains: "hsl(220, 12%, 55%)",
  part_of: "hsl(220, 12%, 55%)",
  connects_to: "hsl(220, 20%, 62%)",
  supplies: "hsl(90, 40%, 45%)",
};

export const TYPE_LABELS: Readonly<Record<GraphNodeType, string>> = {
  kb_node: "KB Node",
  equipment: "Equipment",
  investigation: "Investigation",
  calibration: "Calibration",
  error_code: "Error Code",
};

export const hslText = ({ h, s, l }: Hsl): string => `hsl(${h}, ${s}%, ${l}%)`;

export const nodeTypeColor = (nodeType: string | undefined): string =>
  (nodeType !== undefined && Object.prototype.hasOwnProperty.call(NODE_TYPE_COLORS, nodeType) ? NODE_TYPE_COLORS[nodeType] : null) ??
  DEFAULT_NODE_COLOR;

/** A colour per source document: the hue from the hash of its id. */
export function documentColor(key: string | undefined): string {
  if (!key) return DEFAULT_NODE_COLOR;
  return `hsl(${Math.abs(textHash(key)) % 360}, 60%, 48%)`;
}

const GOLDEN_ANGLE = 137.508;
const UNKNOWN_SATURATION = 65;
const UNKNOWN_LIGHTNESS = 48;

// Hues of cluster names outside the table, in the order they are first
// coloured during the window's run, so a machine keeps its colour meanwhile.
const unknownHues = new Map<string, number>();

export function clusterHsl(cluster: string): Hsl {
  const name = cluster.toLowerCase();
  if (Object.prototype.hasOwnProperty.call(DOMAIN_HUES, name)) return DOMAIN_HUES[name];
  let hue = unknownHues.get(name);
  if (hue === undefined) {
    hue = (GOLDEN_ANGLE * unknownHues.size) % 360;
    unknownHues.set(name, hue);
  }
  return { h: hue, s: UNKNOWN_SATURATION, l: UNKNOWN_LIGHTNESS };
}

/** Forgets the hues given to unknown clusters (tests only: the window keeps them for its run). */
export function forgetClusterHues(): void {
  unknownHues.clear();
}

const MAX_DEPTH_STEPS = 4;

/**
 * Deeper machines are paler: saturation down 3 and lightness up 2 per level,
 * four levels at most. The steps stop at 40 and 60; a cluster already past
 * them (the greys of "shared" and "uncategorized") keeps its own.
 */
export function equipmentColor(cluster: string, depth: number): string {
  const base = clusterHsl(cluster);
  const steps = Math.min(Math.max(depth, 0), MAX_DEPTH_STEPS);
  const s = Math.min(base.s, Math.max(40, base.s - 3 * steps));
  const l = Math.max(base.l, Math.min(60, base.l + 2 * steps));
  return hslText({ h: base.h, s, l });
}

export interface NodePlace {
  cluster: string;
  depth: number;
}

export function nodeColor(node: GraphNode, mode: GraphColorMode, place: NodePlace): string {
  if (mode === "document") return documentColor(node.metadata.documentId ?? node.cluster);
  if (mode === "equipment") return equipmentColor(place.cluster, place.depth);
  return nodeTypeColor(node.metadata.nodeType);
}

/** The colour of a link type, or null where the theme's muted colour draws it. */
export const linkTypeColor = (type: string): string | null =>
  Object.prototype.hasOwnProperty.call(LINK_TYPE_COLORS, type) ? LINK_TYPE_COLORS[type] : null;

/** "_" shown as blanks. */
export const spacedName = (name: string): string => name.replace(/_/g, " ");
