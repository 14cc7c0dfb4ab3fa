// The layout's worker: it takes a graph as numbers (bodies and link ends),
// runs the simulation for the given ticks, with the repulsion shared among
// the helpers whose ports come with the request, and hands the positions back.
import { simulateLayout } from "./forceLayout";
import type { LayoutAnswer, LayoutRequest } from "./offThread";
import { helperOverPort } from "./repulsionPort";
import { simulateLayoutShared } from "./sharedLayout";

interface WorkerScope {
  onmessage: ((event: MessageEvent<LayoutRequest>) => void) | null;
  postMessage(message: LayoutAnswer, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = async ({ data }) => {
  try {
    const helpers = (data.helpers ?? []).map(helperOverPort);
    const positions = helpers.length > 0 ? await simulateLayoutShared(data, data.ticks, helpers) : simulateLayout(data, data.ticks);
    scope.postMessage({ positions }, [positions.buffer]);
  } catch (e) {
    scope.postMessage({ error: e instanceof Error ? e.message : String(e) });
  }
};
