// A repulsion helper in a worker of its own, reached over a message port
// (the page's MessageChannel, or Node's in the benchmark): one request at a
// time, the positions copied over, the forces handed back without a copy.
import { repulsionWork, type RepulsionHelper, type RepulsionRequest } from "./sharedLayout";

/** What both ends of a port need: the page's MessagePort and a worker's scope have it, and so has Node's. */
export interface PortLike {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

type RepulsionAnswer = { forces: Float64Array } | { error: string };

/** The helper at the other end of the port. */
export function helperOverPort(port: PortLike): RepulsionHelper {
  let waiting: { resolve: (forces: Float64Array) => void; reject: (e: Error) => void } | null = null;
  port.onmessage = ({ data }: MessageEvent<RepulsionAnswer>) => {
    const w = waiting;
    waiting = null;
    if (!w) return;
    if ("forces" in data) w.resolve(data.forces);
    else w.reject(new Error(data.error));
  };
  return {
    forcesOn: (request) =>
      new Promise((resolve, reject) => {
        waiting = { resolve, reject };
        port.postMessage(request);
      }),
  };
}

/** Answers the requests that come over the port, for as long as it is open. */
export function serveRepulsionOn(port: PortLike): void {
  const work = repulsionWork();
  port.onmessage = ({ data }: MessageEvent<RepulsionRequest>) => {
    let answer: RepulsionAnswer;
    try {
      answer = { forces: work(data) };
    } catch (e) {
      answer = { error: e instanceof Error ? e.message : String(e) };
    }
    port.postMessage(answer, "forces" in answer ? [answer.forces.buffer] : []);
  };
}
