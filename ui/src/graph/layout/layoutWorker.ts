// The layout's worker: it takes a graph as numbers (bodies and link ends),
// runs the simulation for the given ticks and hands the positions back.
import { simulateLayout } from "./forceLayout";
import type { LayoutAnswer, LayoutRequest } from "./offThread";

interface WorkerScope {
  onmessage: ((event: MessageEvent<LayoutRequest>) => void) | null;
  postMessage(message: LayoutAnswer, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = ({ data }) => {
  try {
    const positions = simulateLayout(data, data.ticks);
    scope.postMessage({ positions }, [positions.buffer]);
  } catch (e) {
    scope.postMessage({ error: e instanceof Error ? e.message : String(e) });
  }
};
