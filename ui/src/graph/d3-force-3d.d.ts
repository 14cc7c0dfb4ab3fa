// The part of d3-force-3d the graph's layout uses (the package has no types).
declare module "d3-force-3d" {
  export interface SimulationNode {
    index?: number;
    x?: number;
    y?: number;
    z?: number;
    vx?: number;
    vy?: number;
    vz?: number;
    fx?: number | null;
    fy?: number | null;
    fz?: number | null;
  }

  export interface SimulationLink<N> {
    source: string | N;
    target: string | N;
  }

  export interface Force {
    (alpha: number): void;
  }

  export interface Simulation<N extends SimulationNode> {
    stop(): this;
    tick(iterations?: number): this;
    nodes(): N[];
    force(name: string, force: Force | null): this;
  }

  export interface LinkForce<N, L extends SimulationLink<N>> extends Force {
    id(id: (node: N) => string): this;
    links(): L[];
  }

  export function forceSimulation<N extends SimulationNode>(nodes?: N[], numDimensions?: number): Simulation<N>;
  export function forceLink<N, L extends SimulationLink<N>>(links?: L[]): LinkForce<N, L>;
  export function forceManyBody(): Force;
  export function forceCenter(x?: number, y?: number, z?: number): Force;
}
