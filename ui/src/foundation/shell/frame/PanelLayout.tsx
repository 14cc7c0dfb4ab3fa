// The row of resizable panels: the sidebar, then one or two stage slots. The
// slots stay empty; the stages' content floats above them (FloatingStage).
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Panel, PanelGroup, PanelResizeHandle, type ImperativePanelGroupHandle } from "react-resizable-panels";

import { useUIStore } from "../../stores/uiStore";
import { CHAT_SIZE, SIDEBAR_SIZE, sidebarMinShare, snappedLayout, swappedLayout } from "./layoutRules";
import { Sidebar } from "./Sidebar";
import { layoutChanged, stageSlotRef, useStageSlots, type StageName } from "./stageSlots";

export const PANEL_GROUP_ID = "zelt-h-layout";
const SWAP_REAPPLY_MS = 50;

function StageSlot({ stage }: { stage: StageName }) {
  const ref = useMemo(() => stageSlotRef(stage), [stage]);
  return <div className="stage-slot" data-stage-slot={stage} ref={ref} />;
}

/** The sidebar's smallest share of the row as the window is now (its pixel minimum as a share). */
function useSidebarMinShare(): number {
  const [share, setShare] = useState(() => sidebarMinShare(rowWidth()));
  useEffect(() => {
    const measure = () => setShare(sidebarMinShare(rowWidth()));
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, []);
  return share;
}

// The row spans the window less its padding; read from the row itself once it is drawn.
function rowWidth(): number {
  const row = document.querySelector(`[data-panel-group-id="${PANEL_GROUP_ID}"]`);
  // Less its padding and the separators, which take no share.
  return (row ? row.getBoundingClientRect().width : window.innerWidth) - 32;
}

export function PanelLayout() {
  const sidebarOpen = useUIStore((s) => s.sidebarOpen);
  const mainOpen = useUIStore((s) => s.mainWindowOpen);
  const chatOpen = useUIStore((s) => s.chatPanelOpen);
  const order = useUIStore((s) => s.stageOrder);
  const group = useRef<ImperativePanelGroupHandle>(null);
  const lastLayout = useRef<number[]>([]);
  const remembered = useRef<number[] | null>(null);

  const both = mainOpen && chatOpen;
  const stages: StageName[] = both ? (order === "main-chat" ? ["main", "chat"] : ["chat", "main"]) : mainOpen ? ["main"] : chatOpen ? ["chat"] : [];
  const first = sidebarOpen ? 1 : 0;
  const sidebarMin = useSidebarMinShare();
  const sidebar = sidebarOpen ? Math.max(SIDEBAR_SIZE.default, sidebarMin) : 0;

  useEffect(() => {
    const rememberSizes = () => {
      remembered.current = group.current?.getLayout() ?? null;
    };
    useStageSlots.setState({ rememberSizes });
    return () => useStageSlots.setState({ rememberSizes: () => {} });
  }, []);

  // A swap keeps each stage's own width: the remembered sizes change places.
  const previousOrder = useRef(order);
  useEffect(() => {
    if (previousOrder.current === order) return;
    previousOrder.current = order;
    const sizes = remembered.current ?? lastLayout.current;
    remembered.current = null;
    if (!both || sizes.length !== first + 2) return;
    const next = swappedLayout(sizes, first, first + 1);
    const apply = () => group.current?.setLayout(next);
    const frame = requestAnimationFrame(apply);
    const timer = setTimeout(apply, SWAP_REAPPLY_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [order, both, first]);

  const onLayout = useCallback((layout: number[]) => {
    lastLayout.current = layout;
    layoutChanged();
  }, []);

  const onRelease = (dragging: boolean) => {
    if (dragging || !both || !group.current) return;
    const next = snappedLayout(group.current.getLayout(), first + stages.indexOf("chat"), first + stages.indexOf("main"));
    if (next) group.current.setLayout(next);
  };

  const stagePanel = (stage: StageName, id: string, panelOrder: number) => {
    const chat = stage === "chat";
    const size = both ? (chat ? CHAT_SIZE.default : 100 - sidebar - CHAT_SIZE.default) : 100 - sidebar;
    return (
      <Panel
        key={id}
        id={id}
        order={panelOrder}
        defaultSize={size}
        minSize={both && chat ? CHAT_SIZE.min : 0}
        className="stage-panel"
      >
        <StageSlot stage={stage} />
      </Panel>
    );
  };

  return (
    <PanelGroup id={PANEL_GROUP_ID} ref={group} direction="horizontal" className="panel-row" onLayout={onLayout}>
      {sidebarOpen && (
        <>
          <Panel
            id="sidebar"
            order={1}
            defaultSize={sidebar}
            minSize={sidebarMin}
            maxSize={SIDEBAR_SIZE.max}
            collapsible
            className="sidebar-panel"
          >
            <Sidebar />
          </Panel>
          <PanelResizeHandle className="separator" onDragging={onRelease} />
        </>
      )}
      {both && (
        <>
          {stagePanel(stages[0], "stage-left", 2)}
          <PanelResizeHandle className="separator" onDragging={onRelease} />
          {stagePanel(stages[1], "stage-right", 3)}
        </>
      )}
      {!both && stages.length === 1 && stagePanel(stages[0], "stage-solo", 2)}
    </PanelGroup>
  );
}
