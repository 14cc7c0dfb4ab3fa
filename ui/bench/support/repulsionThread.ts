// A repulsion helper on a Node worker thread, for the benchmark: as the
// window's helper worker, its first message brings the port it answers on.
import { parentPort } from "node:worker_threads";

import { serveRepulsionOn, type PortLike } from "../../src/graph/layout/repulsionPort";

parentPort!.once("message", ({ port }: { port: PortLike }) => serveRepulsionOn(port));
