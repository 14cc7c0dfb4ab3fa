// A plain strip of the open tabs above the main view: the stage's swap
// handle, then each tab's title and its close button.
import { useTabStore } from "../../stores/tabStore";
import { SwapHandle } from "./SwapHandle";

export function TabStrip() {
  const tabs = useTabStore((s) => s.tabs);
  const activeId = useTabStore((s) => s.activeTabId);
  const { setActiveTab, closeTab, pinTab } = useTabStore.getState();
  return (
    <div className="tab-strip" role="tablist" aria-label="Editor tabs">
      <SwapHandle stage="main" />
      {tabs.map((tab) => (
        <div
          key={tab.id}
          role="tab"
          aria-selected={tab.id === activeId}
          className={tab.id === activeId ? "tab active" : "tab"}
          onClick={() => setActiveTab(tab.id)}
          onDoubleClick={() => pinTab(tab.id)}
        >
          <span className={tab.isPreview ? "tab-title preview" : "tab-title"}>
            {tab.isDirty && "● "}
            {tab.title}
          </span>
          <button
            className="tab-close"
            aria-label="Close tab"
            onClick={(e) => {
              e.stopPropagation();
              closeTab(tab.id);
            }}
          >
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
