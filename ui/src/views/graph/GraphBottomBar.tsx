// The bar under the picture: the counts, the mode and the matches, and the
// link colours, which open on demand.
import { useState } from "react";

import { counted } from "../../foundation/data";
import type { GraphMode } from "../../foundation/stores/graphStore";
import { LINK_TYPE_COLORS, spacedName } from "../../graph/colors";

export interface GraphBottomBarProps {
  nodes: number;
  edges: number;
  mode: GraphMode;
  matches: number;
}

export function graphStatusLine({ nodes, edges, mode, matches }: GraphBottomBarProps): string {
  let line = `${counted(nodes, "node")} · ${counted(edges, "edge")}`;
  if (mode !== "browse") line += ` · ${mode}`;
  if (matches > 0) line += ` · ${counted(matches, "match", "matches")}`;
  return line;
}

export function GraphBottomBar(props: GraphBottomBarProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className="graph-bottom-bar">
      {open && (
        <ul className="graph-link-colors" aria-label="Link colors">
          <li>
            <span className="graph-line graph-line-muted" />
            hierarchy
          </li>
          {Object.entries(LINK_TYPE_COLORS).map(([type, color]) => (
            <li key={type}>
              <span className="graph-line" style={{ background: color }} />
              {spacedName(type)}
            </li>
          ))}
        </ul>
      )}
      <div className="graph-bottom-row">
        <span className="graph-status">{graphStatusLine(props)}</span>
        <button type="button" className="graph-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          link colors
        </button>
      </div>
    </div>
  );
}
