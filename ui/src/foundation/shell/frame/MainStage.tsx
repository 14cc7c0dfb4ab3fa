// The main stage's content: the tab bar above the active view, with the
// property panel at its right when open. The panel folds while the stage is
// too narrow for it and the view (sooner when it has nothing to show for the
// active tab); its switch then brings it over the view, where Escape, a press
// elsewhere, the switch or another tab fold it again.
import { useEffect, useRef, useState, type RefObject } from "react";

import { useTabStore } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { propertyPanelOf } from "./frameSlots";
import { propertyPanelPlace } from "./layoutRules";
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
  const activeId = useTabStore((s) => s.activeTabId);
  const type = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.type);
  const stage = useRef<HTMLDivElement>(null);
  const width = useWidth(stage);
  const place = propertyPanelPlace(propertiesOpen, propertyPanelOf(type) !== null, width);
  // The folded panel brought over the view by its switch, for this view only.
  const [over, setOver] = useState(false);
  useEffect(() => {
    if (place !== "folded") setOver(false);
  }, [place]);
  useEffect(() => setOver(false), [activeId]);
  const toggle = () => {
    const ui = useUIStore.getState();
    if (place === "beside") ui.setPropertyPanelOpen(false);
    else if (place === "closed") {
      ui.setPropertyPanelOpen(true);
      setOver(true);
    } else setOver(!over);
  };
  return (
    <div className="stage main-stage" ref={stage}>
      <div className="main-column">
        <TabBar inspector={{ shown: place === "beside" || over, toggle }} />
        <MainView />
      </div>
      {place === "beside" && <PropertyPanel />}
      {place === "folded" && over && <PropertyPanel onFold={() => setOver(false)} />}
    </div>
  );
}
