// The main stage's tab bar: its swap handle, one tab per open tab (type mark,
// reading dot, unsaved mark, preview in italics, close button), pinning by
// double click, reordering by dragging, and the inspector switch at the right
// (the stage says whether the panel shows and what the switch does).
// Tabs that do not fit scroll (tabStrip), and the list of all open tabs
// comes at the strip's end.
import { useRef, type PointerEvent } from "react";

import { useTabStore, type Tab } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { useDocumentReading } from "./frameSlots";
import { CloseIcon, InspectorIcon, TabTypeIcon } from "./frameIcons";
import { startTabDrag, takeSuppressedClick } from "./tabDrag";
import { SwapHandle } from "./SwapHandle";
import { TabListMenu } from "./TabListMenu";
import { useTabStrip } from "./tabStrip";

export const READING_TIP = "Zelt is reading this document. Do not close the tab or the app.";

function TabItem({ tab, index, active, onPress }: { tab: Tab; index: number; active: boolean; onPress: (e: PointerEvent, index: number) => void }) {
  const reading = useDocumentReading(tab.type === "kb-document" ? tab.entityId : undefined);
  const { setActiveTab, closeTab, pinTab } = useTabStore.getState();
  const classes = ["tab", active && "active", tab.isPreview && "preview"].filter(Boolean).join(" ");
  return (
    <div
      role="tab"
      aria-selected={active}
      className={classes}
      data-tab-id={tab.id}
      title={tab.title}
      onPointerDown={(e) => onPress(e, index)}
      onClick={() => !takeSuppressedClick() && setActiveTab(tab.id)}
      onDoubleClick={() => pinTab(tab.id)}
    >
      <TabTypeIcon type={tab.type} />
      {reading && <span className="reading-dot" role="status" title={READING_TIP} aria-label={READING_TIP} />}
      <span className="tab-title">
        {tab.isDirty && <span className="tab-dirty">● </span>}
        {tab.monoId && <span className="tab-mono">{tab.monoId}</span>}
        {tab.title}
      </span>
      <button
        className="tab-close"
        aria-label="Close tab"
        title="Close tab"
        onPointerDown={(e) => e.stopPropagation()}
        onClick={(e) => {
          e.stopPropagation();
          closeTab(tab.id);
        }}
      >
        <CloseIcon size={11} />
      </button>
    </div>
  );
}

/** Whether the property panel shows, and what its switch does (by default: opens or closes it). */
export interface InspectorSwitch {
  shown: boolean;
  toggle: () => void;
}

export function TabBar({ inspector }: { inspector?: InspectorSwitch }) {
  const tabs = useTabStore((s) => s.tabs);
  const activeId = useTabStore((s) => s.activeTabId);
  const panelOpen = useUIStore((s) => s.propertyPanelOpen);
  const inspectorOpen = inspector ? inspector.shown : panelOpen;
  const toggleInspector = inspector ? inspector.toggle : () => useUIStore.getState().togglePropertyPanel();
  const list = useRef<HTMLDivElement>(null);
  const strip = useTabStrip(list, activeId, tabs.length);
  const stripClass = ["tab-list", strip.cutStart && "cut-start", strip.cutEnd && "cut-end"].filter(Boolean).join(" ");
  const inspectorTip = inspectorOpen ? "Hide the inspector" : "Show the inspector";

  const press = (e: PointerEvent, index: number) => {
    const elements = [...(list.current?.querySelectorAll<HTMLElement>("[data-tab-id]") ?? [])];
    startTabDrag(e, index, elements, (from, to) => useTabStore.getState().reorderTabs(from, to));
  };

  return (
    <div className="tab-bar">
      <SwapHandle stage="main" />
      <div className={stripClass} role="tablist" aria-label="Editor tabs" ref={list}>
        {tabs.map((tab, i) => (
          <TabItem key={tab.id} tab={tab} index={i} active={tab.id === activeId} onPress={press} />
        ))}
      </div>
      {strip.overflowing && <TabListMenu />}
      <button
        className={inspectorOpen ? "inspector-toggle on" : "inspector-toggle"}
        title={inspectorTip}
        aria-label={inspectorTip}
        aria-pressed={inspectorOpen}
        onClick={toggleInspector}
      >
        <InspectorIcon />
      </button>
    </div>
  );
}
