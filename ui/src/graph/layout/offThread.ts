// The store's layout: the simulation runs in a worker of its own, so the
// page's script thread only turns the graph into numbers and the answer back
// into nodes. Where the page cannot start the worker, or it fails, the same
// layout runs on the page in slices.
import type { GraphData } from "../../foundation/stores/graphStore";
import type { LayoutInput } from "./forceLayout";
import { fixedAt, layOutGraphInSlices, layoutInputOf, layoutTicks } from "./layOutGraph";

export type LayoutRequest = LayoutInput & { ticks: number };
export type LayoutAnswer = { positions: Float64Array } | { error: string };

function startLayoutWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./layoutWorker.ts", import.meta.url), { type: "module", name: "graph-layout" });
  } catch {
    return null;
  }
}

function positionsFrom(worker: Worker, request: LayoutRequest): Promise<Float64Array> {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }: MessageEvent<LayoutAnswer>) =>
      "positions" in data ? resolve(data.positions) : reject(new Error(data.error));
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message || "the layout worker did not start"));
    };
    worker.onmessageerror = () => reject(new Error("the layout worker's answer could not be read"));
    worker.postMessage(request, [request.sources.buffer, request.targets.buffer]);
  });
}

/** The laid-out graph, arranged off the page's script thread; the given data is left as it was. */
export async function layOutGraphOffThread(data: GraphData, ticks = layoutTicks(data.nodes.length)): Promise<GraphData> {
  const worker = data.nodes.length > 0 ? startLayoutWorker() : null;
  if (!worker) return layOutGraphInSlices(data, ticks);
  try {
    return fixedAt(data, await positionsFrom(worker, { ...layoutInputOf(data), ticks }));
  } catch (e) {
    console.warn("[Zelt Graph] layout worker failed; arranging on the page", e);
    return layOutGraphInSlices(data, ticks);
  } finally {
    worker.terminate();
  }
}
