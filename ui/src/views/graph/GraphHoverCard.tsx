// The card beside the pointer for the node under it.
import { spacedName } from "../../graph/colors";
import type { SceneNode } from "./scene/graphScene";

export interface HoveredNode {
  node: SceneNode;
  /** The pointer, relative to the picture. */
  x: number;
  y: number;
}

const OFFSET = 14;

export function GraphHoverCard({ hovered }: { hovered: HoveredNode }) {
  const { node, x, y } = hovered;
  const count = node.metadata.connectionCount;
  return (
    <div className="graph-hover-card" style={{ left: x + OFFSET, top: y + OFFSET }} role="tooltip">
      <div className="graph-hover-title">{node.label}</div>
      <div className="graph-hover-type">{spacedName(node.metadata.nodeType ?? node.type)}</div>
      {node.metadata.summary && <div className="graph-hover-summary">{node.metadata.summary}</div>}
      {count > 0 && <div className="graph-hover-meta">{count} connections</div>}
      <div className="graph-hover-hint">Click to select</div>
    </div>
  );
}
