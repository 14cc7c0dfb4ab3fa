// The active tab's view, each inside its own error boundary; workspace page
// tabs shown recently (and those with unsaved edits) stay mounted, hidden,
// behind the active one. With no
// tab open the start page shows, as the welcome tab's view.
import { useRef } from "react";

import { useTabStore, type Tab } from "../../stores/tabStore";
import { keptAlive, shownNow } from "./keepAlive";
import { viewOf } from "./tabViews";
import { ViewErrorBoundary } from "./ViewErrorBoundary";

const KEPT_TYPE = "workspace-view";
const START_TAB: Tab = { id: "welcome", type: "welcome", title: "Welcome", isPreview: false, isDirty: false };

function TabView({ tab }: { tab: Tab }) {
  const View = viewOf(tab.type);
  if (!View) return <div className="pending-view muted">Unknown tab type: {tab.type}</div>;
  return <View tab={tab} />;
}

export function MainView() {
  const tabs = useTabStore((s) => s.tabs);
  const activeId = useTabStore((s) => s.activeTabId);
  const history = useRef<string[]>([]);
  const active = tabs.find((t) => t.id === activeId) ?? null;

  if (active?.type === KEPT_TYPE) history.current = shownNow(history.current, active.id);
  const pages = tabs.filter((t) => t.type === KEPT_TYPE);
  const unsaved = new Set(pages.filter((t) => t.isDirty).map((t) => t.id));
  const kept = keptAlive(history.current, new Set(pages.map((t) => t.id)), active?.type === KEPT_TYPE ? active.id : null, unsaved);
  history.current = history.current.filter((id) => pages.some((t) => t.id === id));

  return (
    <div className="main-view">
      {(!active || active.type === "welcome") && (
        <ViewErrorBoundary key={active?.id ?? "start"}>
          <TabView tab={active ?? START_TAB} />
        </ViewErrorBoundary>
      )}
      {active && active.type !== "welcome" && active.type !== KEPT_TYPE && (
        <ViewErrorBoundary key={active.id}>
          <TabView tab={active} />
        </ViewErrorBoundary>
      )}
      {kept.map((id) => {
        const tab = pages.find((t) => t.id === id)!;
        return (
          <div key={id} className="kept-view" hidden={id !== active?.id}>
            <ViewErrorBoundary>
              <TabView tab={tab} />
            </ViewErrorBoundary>
          </div>
        );
      })}
    </div>
  );
}
