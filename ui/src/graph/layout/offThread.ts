// The store's layout: the simulation runs in a worker of its own, with the
// repulsion (nearly all of its work) shared among helper workers, one for
// each core the page can spare, so the page's script thread only turns the
// graph into numbers and the answer back into nodes. The helpers reach the
// layout's worker over message ports of their own. Where the helpers fail,
// the layout's worker runs alone; where it cannot start or fails, the same
// layout runs on the page in slices.
import type { GraphData } from "../../foundation/stores/graphStore";
import type { LayoutInput } from "./forceLayout";
import { fixedAt, layOutGraphInSlices, layoutInputOf, layoutTicks } from "./layOutGraph";

export type LayoutRequest = LayoutInput & { ticks: number; helpers?: MessagePort[] };
export type LayoutAnswer = { positions: Float64Array } | { error: string };

/** The most helpers beside the layout's worker: past that the ticks' exchanges cost more than the shares save. */
export const MAX_REPULSION_HELPERS = 5;

/** How many helpers share the repulsion on a machine of this many cores: one core is left to the page. */
export const repulsionHelpers = (cores: number): number => Math.max(0, Math.min(MAX_REPULSION_HELPERS, Math.floor(cores) - 2));

const cores = (): number => (typeof navigator !== "undefined" && navigator.hardwareConcurrency) || 1;

function startWorker(url: URL, name: string): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(url, { type: "module", name });
  } catch {
    return null;
  }
}

const startLayoutWorker = () => startWorker(new URL("./layoutWorker.ts", import.meta.url), "graph-layout");
const startRepulsionWorker = () => startWorker(new URL("./repulsionWorker.ts", import.meta.url), "graph-repulsion");

function failureOf(worker: Worker, reject: (e: Error) => void): void {
  worker.onerror = (event) => {
    event.preventDefault();
    reject(new Error(event.message || "a layout worker did not start"));
  };
  worker.onmessageerror = () => reject(new Error("a layout worker's message could not be read"));
}

function positionsFrom(worker: Worker, helpers: Worker[], request: LayoutRequest): Promise<Float64Array> {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }: MessageEvent<LayoutAnswer>) =>
      "positions" in data ? resolve(data.positions) : reject(new Error(data.error));
    failureOf(worker, reject);
    const ports = helpers.map((helper) => {
      const channel = new MessageChannel();
      failureOf(helper, reject);
      helper.postMessage({ port: channel.port2 }, [channel.port2]);
      return channel.port1;
    });
    worker.postMessage({ ...request, helpers: ports }, [request.sources.buffer, request.targets.buffer, ...ports]);
  });
}

/** The positions from a layout worker and this many helpers, or nothing where the worker cannot start. */
async function positionsOffThread(data: GraphData, ticks: number, helperCount: number): Promise<Float64Array | null> {
  const worker = startLayoutWorker();
  if (!worker) return null;
  const helpers: Worker[] = [];
  for (let h = 0; h < helperCount; h++) {
    const helper = startRepulsionWorker();
    if (!helper) break;
    helpers.push(helper);
  }
  try {
    return await positionsFrom(worker, helpers, { ...layoutInputOf(data), ticks });
  } finally {
    worker.terminate();
    for (const helper of helpers) helper.terminate();
  }
}

/** The laid-out graph, arranged off the page's script thread; the given data is left as it was. */
export async function layOutGraphOffThread(data: GraphData, ticks = layoutTicks(data.nodes.length)): Promise<GraphData> {
  if (data.nodes.length === 0) return layOutGraphInSlices(data, ticks);
  const helpers = repulsionHelpers(cores());
  for (const helperCount of helpers > 0 ? [helpers, 0] : [0]) {
    try {
      const positions = await positionsOffThread(data, ticks, helperCount);
      if (!positions) break;
      return fixedAt(data, positions);
    } catch (e) {
      console.warn(helperCount > 0 ? "[Zelt Graph] layout helpers failed; arranging in one worker" : "[Zelt Graph] layout worker failed; arranging on the page", e);
    }
  }
  return layOutGraphInSlices(data, ticks);
}
