// The main stage's content: the tab bar above the active view, with the
// property panel at its right when open.
import { useUIStore } from "../../stores/uiStore";
import { MainView } from "./MainView";
import { PropertyPanel } from "./PropertyPanel";
import { TabBar } from "./TabBar";

export function MainStage() {
  const propertiesOpen = useUIStore((s) => s.propertyPanelOpen);
  return (
    <div className="stage main-stage">
      <div className="main-column">
        <TabBar />
        <MainView />
      </div>
      {propertiesOpen && <PropertyPanel />}
    </div>
  );
}
