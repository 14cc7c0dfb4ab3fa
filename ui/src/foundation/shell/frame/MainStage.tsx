// The main stage's content: the tab strip above the active view, with the
// property panel at its right when open.
import { useUIStore } from "../../stores/uiStore";
import { MainView } from "./MainView";
import { PropertyPanel } from "./PropertyPanel";
import { TabStrip } from "./TabStrip";

export function MainStage() {
  const propertiesOpen = useUIStore((s) => s.propertyPanelOpen);
  return (
    <div className="stage main-stage">
      <div className="main-column">
        <TabStrip />
        <MainView />
      </div>
      {propertiesOpen && <PropertyPanel />}
    </div>
  );
}
