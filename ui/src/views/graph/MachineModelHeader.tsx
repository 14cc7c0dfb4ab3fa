// The header of the machine model in the sidebar's Knowledge section, with
// the way into the Knowledge Graph tab.
import { openGraphTab } from "../../graph/graphTabs";

export function MachineModelHeader() {
  return (
    <div className="machine-model-header">
      <h3>Machine model</h3>
      <button type="button" className="machine-model-graph" onClick={openGraphTab}>
        <svg width="13" height="13" viewBox="0 0 16 16" aria-hidden="true">
          <g fill="none" stroke="currentColor" strokeWidth="1.4">
            <circle cx="3.5" cy="4" r="2" />
            <circle cx="12.5" cy="3.5" r="2" />
            <circle cx="8" cy="12.5" r="2" />
            <path d="M5.3 4.8 7 10.6M10.9 4.9 8.9 10.7M5.5 3.9h5" />
          </g>
        </svg>
        Open Knowledge Graph
      </button>
    </div>
  );
}
