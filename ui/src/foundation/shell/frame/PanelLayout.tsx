// The row of resizable panels: the sidebar, then one or two stage slots. The
// slots stay empty; the stages' content floats above them (FloatingStage).
// The layout the user chose (by the defaults, a drag or the keys on a
// separator, a swap) is kept apart from the one shown, which the window's
// width fits to the sidebar's pixel minimum, so a narrow window and back
// gives every panel its width again.
import { useEffect, useMemo, useRef, useState } from "react";
import { Panel, PanelGroup, PanelResizeHandle, type ImperativePanelGroupHandle } from "react-resizable-panels";

import { useUIStore } from "../../stores/uiStore";
import { CHAT_SIZE, fittedLayout, SIDEBAR_SIZE, sidebarMinShare, sidebarShareAtMinimum, snappedLayout, swappedLayout, wantedLayout } from "./layoutRules";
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
  const sidebarAt = sidebarOpen ? 0 : -1;
  const mainAt = mainOpen ? first + stages.indexOf("main") : -1;
  const places = { sidebar: sidebarAt, main: mainAt };

  // The layout the user chose, for the panels open now.
  const panels = `${sidebarOpen}|${stages.join(",")}`;
  const wanted = useRef<{ panels: string; layout: number[] } | null>(null);
  const keep = (layout: number[], atMinimum: number) => {
    wanted.current = { panels, layout: wantedLayout(layout, places, rowWidth(), atMinimum) };
  };
  const chosen = () => {
    const layout = group.current?.getLayout();
    const kept = wanted.current?.panels === panels ? wanted.current.layout[places.sidebar] : undefined;
    if (layout) keep(layout, sidebarShareAtMinimum(kept, rowWidth()));
  };

  // A window of another width shows the chosen layout fitted to it.
  useEffect(() => {
    const kept = wanted.current;
    if (!kept || kept.panels !== panels) return;
    const apply = () => {
      const next = fittedLayout(kept.layout, { sidebar: sidebarAt, main: mainAt }, rowWidth());
      const now = group.current?.getLayout();
      if (now && now.length === next.length && now.some((size, i) => Math.abs(size - next[i]) > 0.01)) group.current?.setLayout(next);
    };
    apply();
    const frame = requestAnimationFrame(apply);
    return () => cancelAnimationFrame(frame);
  }, [sidebarMin, panels, sidebarAt, mainAt]);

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
    if (wanted.current?.layout.length === first + 2) wanted.current = { panels, layout: swappedLayout(wanted.current.layout, first, first + 1) };
    const apply = () => group.current?.setLayout(next);
    const frame = requestAnimationFrame(apply);
    const timer = setTimeout(apply, SWAP_REAPPLY_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [order, both, first]);

  // The first layout of a set of panels is the one their defaults make.
  const onLayout = (layout: number[]) => {
    lastLayout.current = layout;
    if (wanted.current?.panels !== panels) keep(layout, SIDEBAR_SIZE.default);
    layoutChanged();
  };

  const onRelease = (dragging: boolean) => {
    if (dragging || !group.current) return;
    const next = both ? snappedLayout(group.current.getLayout(), first + stages.indexOf("chat"), first + stages.indexOf("main")) : null;
    if (next) group.current.setLayout(next);
    chosen();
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
          <PanelResizeHandle className="separator" onDragging={onRelease} onKeyUp={chosen} />
        </>
      )}
      {both && (
        <>
          {stagePanel(stages[0], "stage-left", 2)}
          <PanelResizeHandle className="separator" onDragging={onRelease} onKeyUp={chosen} />
          {stagePanel(stages[1], "stage-right", 3)}
        </>
      )}
      {!both && stages.length === 1 && stagePanel(stages[0], "stage-solo", 2)}
    </PanelGroup>
  );
}
