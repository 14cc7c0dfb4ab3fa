// Stands in for 3d-force-graph in tests (jsdom has no WebGL): each instance
// records what it is given, a setter answers the instance and a getter the
// value last set, and the camera, controls, renderer and scene are plain
// objects the test can look at.

type Listener = () => void;

export interface FakeGraph {
  element: HTMLElement;
  config: unknown;
  /** Every call in order: the method's name and its arguments. */
  calls: Array<[string, unknown[]]>;
  props: Map<string, unknown>;
  controlsListeners: Map<string, Listener[]>;
  renderer: { forceContextLoss: () => void; contextLost: boolean };
  /** How many times a method was called. */
  count: (method: string) => number;
  /** Whether the last pause came after the last resume. */
  paused: () => boolean;
}

export const fakeGraphs: FakeGraph[] = [];

export function FakeForceGraph(this: unknown, element: HTMLElement, config: unknown) {
  const record: FakeGraph = {
    element,
    config,
    calls: [],
    props: new Map(),
    controlsListeners: new Map(),
    renderer: {
      contextLost: false,
      forceContextLoss() {
        this.contextLost = true;
      },
    },
    count: (method) => record.calls.filter(([m]) => m === method).length,
    paused: () => {
      const last = [...record.calls].reverse().find(([m]) => m === "pauseAnimation" || m === "resumeAnimation");
      return last?.[0] === "pauseAnimation";
    },
  };
  fakeGraphs.push(record);
  const camera = { fov: 50, position: { x: 0, y: 0, z: 400 } };
  const controls = {
    target: { x: 0, y: 0, z: 0 },
    addEventListener: (type: string, fn: Listener) => {
      record.controlsListeners.set(type, [...(record.controlsListeners.get(type) ?? []), fn]);
    },
  };
  const scene = { updateMatrixWorld: () => {} };
  const fixed: Record<string, unknown> = { camera, controls, scene, renderer: record.renderer };
  const proxy: unknown = new Proxy(
    {},
    {
      get: (_, name: string) =>
        (...args: unknown[]) => {
          record.calls.push([name, args]);
          if (name in fixed) return fixed[name];
          if (args.length === 0) return record.props.get(name);
          record.props.set(name, args[0]);
          return proxy;
        },
    },
  );
  return proxy;
}
