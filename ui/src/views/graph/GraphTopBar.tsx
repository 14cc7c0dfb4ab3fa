// The bar above the picture: the counts, or the search with its matches and
// "Clear"; then the colour choice and zoom-to-fit.
import { counted } from "../../foundation/data";
import { useGraphStore, type GraphColorMode } from "../../foundation/stores/graphStore";
import { COLOR_MODE_LABELS } from "../../graph/colors";

const COLOR_MODES = Object.keys(COLOR_MODE_LABELS) as GraphColorMode[];

export interface GraphTopBarProps {
  nodes: number;
  edges: number;
  matches: number;
  onZoomToFit: () => void;
}

export function GraphTopBar({ nodes, edges, matches, onZoomToFit }: GraphTopBarProps) {
  const mode = useGraphStore((s) => s.mode);
  const query = useGraphStore((s) => s.searchQuery);
  const colorMode = useGraphStore((s) => s.colorMode);
  const searching = mode === "search" && query.trim() !== "";
  return (
    <div className="graph-top-bar">
      <div className="graph-summary">
        {searching ? (
          <>
            <span className="graph-search-line">
              "{query}" — {counted(matches, "match", "matches")}
            </span>
            <button type="button" className="graph-clear" onClick={() => useGraphStore.getState().clearSearch()}>
              Clear
            </button>
          </>
        ) : (
          <span className="graph-counts">
            {counted(nodes, "node")} · {counted(edges, "connection")}
          </span>
        )}
      </div>
      <div className="graph-tools">
        <div className="graph-segmented" role="radiogroup" aria-label="Node colors">
          {COLOR_MODES.map((m) => (
            <button
              key={m}
              type="button"
              role="radio"
              aria-checked={m === colorMode}
              className={m === colorMode ? "chosen" : undefined}
              onClick={() => useGraphStore.getState().setColorMode(m)}
            >
              {COLOR_MODE_LABELS[m]}
            </button>
          ))}
        </div>
        <button type="button" className="graph-icon-button" title="Zoom to fit" aria-label="Zoom to fit" onClick={onZoomToFit}>
          <svg width="15" height="15" viewBox="0 0 16 16" aria-hidden="true">
            <path d="M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </button>
      </div>
    </div>
  );
}
