// The main stage's content: the tab bar above the active view, with the
// property panel at its right when open. A panel with nothing to show for the
// active tab folds while the stage is too narrow for it and the view.
import { useEffect, useRef, useState, type RefObject } from "react";

import { useTabStore } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { propertyPanelOf } from "./frameSlots";
import { propertyPanelShown } from "./layoutRules";
import { MainView } from "./MainView";
import { PropertyPanel } from "./PropertyPanel";
import { TabBar } from "./TabBar";

function useWidth(element: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const el = element.current;
    if (!el) return;
    const measure = () => setWidth(el.getBoundingClientRect().width);
    measure();
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    sizes?.observe(el);
    window.addEventListener("resize", measure);
    return () => {
      sizes?.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [element]);
  return width;
}

export function MainStage() {
  const propertiesOpen = useUIStore((s) => s.propertyPanelOpen);
  const type = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.type);
  const stage = useRef<HTMLDivElement>(null);
  const width = useWidth(stage);
  const shown = propertyPanelShown(propertiesOpen, propertyPanelOf(type) !== null, width);
  return (
    <div className="stage main-stage" ref={stage}>
      <div className="main-column">
        <TabBar />
        <MainView />
      </div>
      {shown && <PropertyPanel />}
    </div>
  );
}
