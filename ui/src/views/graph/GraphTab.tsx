// The graph tab's content. The 3-D view is a chunk of its own, loaded when
// the tab first shows; it is built anew when the sidebar, the chat or the
// main stage opens or closes, or the stages swap.
import { lazy, Suspense } from "react";

import { useUIStore } from "../../foundation/stores/uiStore";

const GraphView = lazy(() => import("./GraphView"));

export function GraphTab() {
  const layout = useUIStore((s) => `${s.sidebarOpen}|${s.chatPanelOpen}|${s.mainWindowOpen}|${s.stageOrder}`);
  return (
    <Suspense fallback={<div className="graph-view graph-message"><p className="muted">Loading knowledge graph...</p></div>}>
      <GraphView key={layout} />
    </Suspense>
  );
}
