// The 3-D picture of the graph, over 3d-force-graph: the nodes and curved
// links drawn by our rules, the camera, clicks and hovers. Data from the store
// comes laid out with every position fixed, so the library's simulation stops
// on its first tick; a graph without fixed positions is settled here once and
// fixed where it stops. Nodes cannot be dragged.
import ForceGraph3D, { type ForceGraph3DInstance } from "3d-force-graph";
import type { PerspectiveCamera } from "three";

import type { GraphColorMode, GraphData, GraphMode, GraphNode } from "../../../foundation/stores/graphStore";
import { machinePlaces } from "../../../graph/clusters";
import { linkTypeColor, nodeColor, type NodePlace } from "../../../graph/colors";
import { isLaidOut } from "../../../graph/layout";
import { linkRotation } from "../../../graph/textHash";
import type { GraphTheme } from "./graphTheme";
import { NodeObjects } from "./nodeObjects";
import { releaseGlowTextures } from "./textures";

/** A node as the library holds it: the store's node, copied, with the library's own fields. */
export type SceneNode = GraphNode & { __threeObj?: unknown };

interface SceneLink {
  source: string | SceneNode;
  target: string | SceneNode;
  sourceId: string;
  targetId: string;
  type: string;
  weight: number;
}

export interface SceneEvents {
  onNodeClick: (node: SceneNode) => void;
  onBackgroundClick: () => void;
  onNodeHover: (node: SceneNode | null) => void;
  /** The positions are final: at once for a laid-out graph, else when the settling stops. */
  onSettled: () => void;
  /** The camera moved (turned, zoomed, flown to fit). */
  onCameraChange: () => void;
}

const CURVATURE = 0.2;
const COLOURED_LINK_WIDTH = 1.5;
const PLAIN_LINK_WIDTH = 0.5;
const LINK_OPACITY = { search: 0.15, other: 0.3 } as const;
export const FIT_PADDING = 40;
// The settling of a graph that comes without positions.
const SETTLE = { warmupTicks: 120, velocityDecay: 0.3, alphaDecay: 0.02 } as const;

export class GraphScene {
  private graph: ForceGraph3DInstance<SceneNode, SceneLink>;
  private objects = new NodeObjects();
  private nodes = new Map<string, SceneNode>();
  private places = new Map<string, NodePlace>();
  private colorMode: GraphColorMode = "type";
  private theme: GraphTheme;
  private settledOnce = false;
  private disposed = false;

  constructor(
    private element: HTMLElement,
    theme: GraphTheme,
    private events: SceneEvents,
  ) {
    this.theme = theme;
    this.graph = new ForceGraph3D(element, { controlType: "trackball" }) as unknown as ForceGraph3DInstance<SceneNode, SceneLink>;
    this.graph
      .enableNodeDrag(false)
      .showNavInfo(false)
      .nodeLabel(() => "")
      .linkLabel(() => "")
      .backgroundColor(theme.background)
      .nodeThreeObject(this.nodeObjectAccessor())
      .linkCurvature(CURVATURE)
      .linkCurveRotation((l) => linkRotation(l.sourceId, l.targetId))
      .linkWidth((l) => (linkTypeColor(l.type) ? COLOURED_LINK_WIDTH : PLAIN_LINK_WIDTH))
      .linkColor(this.linkColorAccessor())
      .linkOpacity(LINK_OPACITY.other)
      .onNodeClick((node) => this.events.onNodeClick(node))
      .onBackgroundClick(() => this.events.onBackgroundClick())
      .onNodeHover((node) => this.events.onNodeHover(node))
      .onEngineStop(() => this.settled());
    this.objects.setRingColor(theme.ring);
    this.objects.setLightScene(theme.light);
    const controls = this.graph.controls() as { addEventListener?: (type: string, fn: () => void) => void };
    controls.addEventListener?.("change", () => this.cameraMoved());
  }

  /** New data from the store: everything drawn before is dropped. */
  setData(raw: GraphData, filtered: GraphData | null, mode: GraphMode): void {
    this.places = machinePlaces(raw);
    this.objects.clear();
    const relevance = new Map((filtered ?? raw).nodes.map((n) => [n.id, n.relevance]));
    const nodes: SceneNode[] = raw.nodes.map((n) => ({ ...n, relevance: relevance.get(n.id) ?? 1 }));
    this.nodes = new Map(nodes.map((n) => [n.id, n]));
    const links: SceneLink[] = raw.edges.map((e) => ({
      source: e.source,
      target: e.target,
      sourceId: e.source,
      targetId: e.target,
      type: e.type,
      weight: e.weight,
    }));
    const fixed = isLaidOut(nodes);
    this.settledOnce = false;
    if (fixed) this.graph.warmupTicks(0).cooldownTicks(0);
    else
      this.graph
        .warmupTicks(SETTLE.warmupTicks)
        .cooldownTicks(Number.POSITIVE_INFINITY)
        .d3VelocityDecay(SETTLE.velocityDecay)
        .d3AlphaDecay(SETTLE.alphaDecay);
    this.graph.linkOpacity(mode === "search" ? LINK_OPACITY.search : LINK_OPACITY.other);
    this.graph.graphData({ nodes, links });
  }

  /** A filter's new relevance: only the opacities change. */
  setRelevance(filtered: GraphData, mode: GraphMode): void {
    for (const n of filtered.nodes) {
      const node = this.nodes.get(n.id);
      if (!node || node.relevance === n.relevance) continue;
      node.relevance = n.relevance;
      this.objects.setRelevance(n.id, n.relevance);
    }
    const opacity = mode === "search" ? LINK_OPACITY.search : LINK_OPACITY.other;
    if (this.graph.linkOpacity() !== opacity) this.graph.linkOpacity(opacity);
  }

  /** Another colouring: the nodes are drawn anew. */
  setColorMode(mode: GraphColorMode): void {
    if (mode === this.colorMode) return;
    this.colorMode = mode;
    this.objects.clear();
    this.graph.nodeThreeObject(this.nodeObjectAccessor());
  }

  setSelected(id: string | null): void {
    this.objects.setSelected(id);
  }

  setTheme(theme: GraphTheme): void {
    this.theme = theme;
    this.graph.backgroundColor(theme.background).linkColor(this.linkColorAccessor());
    this.objects.setRingColor(theme.ring);
    this.objects.setLightScene(theme.light);
  }

  setSize(width: number, height: number): void {
    this.graph.width(width).height(height);
    this.objects.setViewport(height, (this.graph.camera() as PerspectiveCamera).fov);
  }

  zoomToFit(durationMs: number, padding: number): void {
    this.graph.scene().updateMatrixWorld();
    this.graph.zoomToFit(durationMs, padding);
  }

  pause(): void {
    this.graph.pauseAnimation();
  }

  resume(): void {
    this.graph.resumeAnimation();
  }

  /** Stops drawing and gives back the drawing context and every texture. */
  dispose(): void {
    this.disposed = true;
    const renderer = this.graph.renderer();
    const scene = this.graph.scene();
    this.graph._destructor();
    renderer.forceContextLoss();
    releaseGlowTextures();
    this.objects.clear();
    this.element.replaceChildren();
    // The renderer library leaves its scene on the window for debugging.
    const global = window as unknown as { scene?: unknown };
    if (global.scene === scene) delete global.scene;
  }

  private nodeObjectAccessor() {
    const mode = this.colorMode;
    return (node: SceneNode) => {
      const place = this.places.get(node.id) ?? { cluster: "uncategorized", depth: 0 };
      return this.objects.objectFor(
        node.id,
        { label: node.label, color: nodeColor(node, mode, place), depth: place.depth, connections: node.metadata.connectionCount },
        node.relevance,
      );
    };
  }

  private linkColorAccessor() {
    const muted = this.theme.muted;
    return (l: SceneLink) => linkTypeColor(l.type) ?? muted;
  }

  private cameraMoved(): void {
    const camera = this.graph.camera();
    const controls = this.graph.controls() as { target?: { x: number; y: number; z: number } };
    const t = controls.target ?? { x: 0, y: 0, z: 0 };
    this.objects.setCameraDistance(Math.hypot(camera.position.x - t.x, camera.position.y - t.y, camera.position.z - t.z));
    this.events.onCameraChange();
  }

  private settled(): void {
    if (this.settledOnce) return;
    this.settledOnce = true;
    // Fixed where it stopped, so nothing moves again.
    for (const node of this.nodes.values()) {
      node.fx = node.x;
      node.fy = node.y;
      node.fz = node.z;
    }
    // The library places the objects right after this call; the camera fits them after that.
    setTimeout(() => {
      if (this.disposed) return;
      this.zoomToFit(0, FIT_PADDING);
      this.cameraMoved();
    }, 0);
    this.events.onSettled();
  }
}
