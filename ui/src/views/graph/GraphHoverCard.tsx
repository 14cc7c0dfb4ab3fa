// The card beside the pointer for the node under it: right of and below the
// pointer, left of or above it where the picture has no room on that side,
// always whole inside the picture.
import { useLayoutEffect, useRef, useState } from "react";

import { spacedName } from "../../graph/colors";
import type { SceneNode } from "./scene/graphScene";

export interface HoveredNode {
  node: SceneNode;
  /** The pointer, relative to the picture. */
  x: number;
  y: number;
}

const OFFSET = 14;

/** Where the card goes for the pointer at (x, y) in a picture of that size. */
export function hoverCardPlace(x: number, y: number, card: { width: number; height: number }, picture: { width: number; height: number }) {
  const along = (at: number, size: number, room: number) => {
    const after = at + OFFSET;
    const place = after + size <= room ? after : at - OFFSET - size;
    return Math.max(0, Math.min(place, room - size));
  };
  return { left: along(x, card.width, picture.width), top: along(y, card.height, picture.height) };
}

export function GraphHoverCard({ hovered }: { hovered: HoveredNode }) {
  const { node, x, y } = hovered;
  const count = node.metadata.connectionCount;
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: x + OFFSET, top: y + OFFSET });
  useLayoutEffect(() => {
    const card = box.current;
    const picture = card?.offsetParent as HTMLElement | null | undefined;
    if (!card || !picture) return;
    const next = hoverCardPlace(x, y, { width: card.offsetWidth, height: card.offsetHeight }, { width: picture.clientWidth, height: picture.clientHeight });
    setPlace((now) => (now.left === next.left && now.top === next.top ? now : next));
  });
  return (
    <div className="graph-hover-card" ref={box} style={place} role="tooltip">
      <div className="graph-hover-title">{node.label}</div>
      <div className="graph-hover-type">{spacedName(node.metadata.nodeType ?? node.type)}</div>
      {node.metadata.summary && <div className="graph-hover-summary">{node.metadata.summary}</div>}
      {count > 0 && <div className="graph-hover-meta">{count} connections</div>}
      <div className="graph-hover-hint">Click to select</div>
    </div>
  );
}
