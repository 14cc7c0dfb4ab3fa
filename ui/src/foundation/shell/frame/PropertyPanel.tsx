// The properties of what the active tab shows: the panel its feature mounted
// for the tab's kind (frameSlots), else nothing selected.
import { useTabStore } from "../../stores/tabStore";
import { propertyPanelOf } from "./frameSlots";

export function PropertyPanel() {
  const type = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.type);
  const Panel = propertyPanelOf(type);
  return (
    <aside className="property-panel" aria-label="Properties panel">
      <h2 className="panel-heading">Properties</h2>
      {Panel ? <Panel /> : <p className="muted">No selection</p>}
    </aside>
  );
}
