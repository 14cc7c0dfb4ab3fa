// The Knowledge Graph tab: the space's knowledge, machines and cases as one
// 3-D picture, with the counts or the search above, the colour choice, the
// legend and the link colours, and a card for the node under the pointer.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { useGraphStore, type GraphData, type GraphMode } from "../../foundation/stores/graphStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { isLaidOut } from "../../graph/layout";
import { GraphBottomBar } from "./GraphBottomBar";
import { GraphHoverCard, type HoveredNode } from "./GraphHoverCard";
import { GraphLegend } from "./GraphLegend";
import { GraphTopBar } from "./GraphTopBar";
import { FIT_PADDING, GraphScene, type SceneNode } from "./scene/graphScene";
import { readGraphTheme, watchTheme } from "./scene/graphTheme";
import { createIdleLoop, IDLE_AFTER_LEAVE_MS, IDLE_AFTER_THEME_MS, type IdleLoop } from "./scene/idleLoop";
import "./graph.css";

export const TOP_BAR_HEIGHT = 44;
const MIN_WIDTH = 8;
const MIN_HEIGHT = TOP_BAR_HEIGHT + 8;
export const COVER_LIMIT_MS = 3000;
const HOVER_LINGER_MS = 200;
const FIT_MS = 400;

function GraphMessage({ children, failed = false }: { children: ReactNode; failed?: boolean }) {
  return (
    <div className="graph-view graph-message">
      <p className={failed ? "failed" : "muted"}>{children}</p>
    </div>
  );
}

export default function GraphView() {
  const raw = useGraphStore((s) => s.rawData);
  const isLoading = useGraphStore((s) => s.isLoading);
  const error = useGraphStore((s) => s.error);

  useEffect(() => {
    void useGraphStore.getState().loadGraph();
  }, []);

  if (error) return <GraphMessage failed>Failed to load graph: {error}</GraphMessage>;
  // Without data the load has just been asked for (above), so it is loading either way.
  if (!raw || (isLoading && raw.nodes.length === 0)) return <GraphMessage>Loading knowledge graph...</GraphMessage>;
  return <GraphPicture raw={raw} />;
}

/** The counts of nodes at full relevance: the search's matches. */
const matchCount = (data: GraphData | null): number => (data ? data.nodes.filter((n) => n.relevance === 1).length : 0);

function GraphPicture({ raw }: { raw: GraphData }) {
  const filtered = useGraphStore((s) => s.filteredData);
  const mode = useGraphStore((s) => s.mode);
  const colorMode = useGraphStore((s) => s.colorMode);
  const selectedNodeId = useGraphStore((s) => s.selectedNodeId);

  const view = useRef<HTMLDivElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const scene = useRef<GraphScene | null>(null);
  const idle = useRef<IdleLoop | null>(null);
  const pointer = useRef({ x: 0, y: 0 });
  const [hovered, setHovered] = useState<HoveredNode | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [ready, setReady] = useState(false);

  // The scene lives as long as the view: made once, given up on unmount.
  useEffect(() => {
    const root = view.current;
    const host = stage.current;
    if (!root || !host) return;
    let leaveTimer: ReturnType<typeof setTimeout> | null = null;
    const hover = (node: SceneNode | null) => {
      if (leaveTimer) clearTimeout(leaveTimer);
      leaveTimer = null;
      if (node) {
        setHovered({ node, x: pointer.current.x, y: pointer.current.y });
        useGraphStore.getState().hoverNode(node.id);
        return;
      }
      leaveTimer = setTimeout(() => {
        setHovered(null);
        useGraphStore.getState().hoverNode(null);
      }, HOVER_LINGER_MS);
    };

    let made: GraphScene;
    try {
      made = new GraphScene(host, readGraphTheme(), {
        onNodeClick: (node) => {
          useGraphStore.getState().selectNode(node.id);
          useUIStore.getState().setPropertyPanelOpen(true);
        },
        onBackgroundClick: () => useGraphStore.getState().selectNode(null),
        onNodeHover: hover,
        onSettled: () => setReady(true),
        onCameraChange: () => idle.current?.wake(),
      });
    } catch (e) {
      setFailure(e instanceof Error ? e.message : String(e));
      return;
    }
    scene.current = made;
    const loop = createIdleLoop(made, document.hidden);
    idle.current = loop;

    let size = { width: 0, height: 0 };
    const measure = () => {
      const width = Math.floor(root.clientWidth);
      const height = Math.floor(root.clientHeight);
      if (width < MIN_WIDTH || height < MIN_HEIGHT) return;
      if (width === size.width && height === size.height) return;
      size = { width, height };
      made.setSize(width, height - TOP_BAR_HEIGHT);
      loop.wake();
    };
    const resized = new ResizeObserver(measure);
    resized.observe(root);
    measure();

    const stopTheme = watchTheme(() => {
      made.setTheme(readGraphTheme());
      loop.wake(IDLE_AFTER_THEME_MS);
    });
    const onVisibility = () => loop.setHidden(document.hidden);
    document.addEventListener("visibilitychange", onVisibility);
    const onPointer = (e: PointerEvent) => {
      const r = host.getBoundingClientRect();
      pointer.current = { x: e.clientX - r.left, y: e.clientY - r.top };
      loop.wake();
    };
    const onWheel = () => loop.wake();
    const onLeave = () => {
      hover(null);
      loop.wake(IDLE_AFTER_LEAVE_MS);
    };
    host.addEventListener("pointerdown", onPointer);
    host.addEventListener("pointermove", onPointer);
    host.addEventListener("wheel", onWheel, { passive: true });
    host.addEventListener("pointerleave", onLeave);

    return () => {
      if (leaveTimer) clearTimeout(leaveTimer);
      host.removeEventListener("pointerdown", onPointer);
      host.removeEventListener("pointermove", onPointer);
      host.removeEventListener("wheel", onWheel);
      host.removeEventListener("pointerleave", onLeave);
      document.removeEventListener("visibilitychange", onVisibility);
      stopTheme();
      resized.disconnect();
      loop.dispose();
      made.dispose();
      scene.current = null;
      idle.current = null;
    };
  }, []);

  // New data: drawn anew; the cover stays until the positions are final, 3 s at most.
  useEffect(() => {
    const laidOut = raw.nodes.length > 0 && isLaidOut(raw.nodes);
    setReady(laidOut);
    const { filteredData, mode: nowMode } = useGraphStore.getState();
    scene.current?.setData(raw, filteredData, nowMode);
    idle.current?.wake();
    if (laidOut) return;
    const limit = setTimeout(() => setReady(true), COVER_LIMIT_MS);
    return () => clearTimeout(limit);
  }, [raw]);

  useEffect(() => {
    if (!filtered) return;
    scene.current?.setRelevance(filtered, mode);
    idle.current?.wake();
  }, [filtered, mode]);

  useEffect(() => {
    scene.current?.setColorMode(colorMode);
    idle.current?.wake();
  }, [colorMode]);

  useEffect(() => {
    scene.current?.setSelected(selectedNodeId);
    idle.current?.wake();
  }, [selectedNodeId]);

  const counts = useMemo(() => ({ nodes: raw.nodes.length, edges: raw.edges.length }), [raw]);
  const matches = mode === "search" ? matchCount(filtered) : 0;

  const zoomToFit = () => {
    idle.current?.wake(FIT_MS + 1000);
    scene.current?.zoomToFit(FIT_MS, FIT_PADDING);
  };

  return (
    <div className="graph-view" ref={view}>
      <GraphTopBar nodes={counts.nodes} edges={counts.edges} matches={matches} onZoomToFit={zoomToFit} />
      <div className="graph-stage">
        <div className="graph-canvas" ref={stage} />
        {failure && (
          <div className="graph-overlay graph-failure">
            <p>The 3-D picture cannot be drawn in this window.</p>
            <p className="muted">{failure}</p>
          </div>
        )}
        {!ready && !failure && (
          <div className="graph-overlay graph-cover" role="status">
            <span className="graph-spinner" aria-hidden="true" />
            <span>Arranging the machine model...</span>
          </div>
        )}
        <GraphLegend raw={raw} />
        {hovered && <GraphHoverCard hovered={hovered} />}
        <GraphBottomBar nodes={counts.nodes} edges={counts.edges} mode={mode as GraphMode} matches={matches} />
      </div>
    </div>
  );
}
