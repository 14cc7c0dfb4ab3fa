// "Node colors": what the colours of the chosen colouring mean, on demand.
import { useMemo, useState } from "react";

import { useGraphStore, type GraphData } from "../../foundation/stores/graphStore";
import { machinePlaces } from "../../graph/clusters";
import { COLOR_MODE_LABELS, equipmentColor, NODE_TYPE_COLORS, spacedName } from "../../graph/colors";

interface Entry {
  name: string;
  color: string;
}

export function GraphLegend({ raw }: { raw: GraphData }) {
  const colorMode = useGraphStore((s) => s.colorMode);
  const [open, setOpen] = useState(false);
  const clusters = useMemo(
    () => (open && colorMode === "equipment" ? [...new Set([...machinePlaces(raw).values()].map((p) => p.cluster))].sort() : []),
    [raw, colorMode, open],
  );
  const entries: Entry[] =
    colorMode === "equipment"
      ? clusters.map((name) => ({ name, color: equipmentColor(name, 0) }))
      : colorMode === "type"
        ? Object.entries(NODE_TYPE_COLORS).map(([name, color]) => ({ name: spacedName(name), color }))
        : [];
  return (
    <div className={open ? "graph-legend open" : "graph-legend"}>
      <button type="button" className="graph-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        Node colors ({COLOR_MODE_LABELS[colorMode]})
      </button>
      {open && (
        <ul>
          {colorMode === "document" && <li className="muted">color per source document</li>}
          {entries.map((e) => (
            <li key={e.name}>
              <span className="graph-dot" style={{ background: e.color }} />
              {e.name}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
