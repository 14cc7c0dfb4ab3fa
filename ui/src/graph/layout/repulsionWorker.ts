// A repulsion helper's worker: its first message brings the port to the
// layout's worker, over which it then answers every tick.
import { serveRepulsionOn, type PortLike } from "./repulsionPort";

const scope = self as unknown as PortLike;

scope.onmessage = ({ data }: MessageEvent<{ port: MessagePort }>) => serveRepulsionOn(data.port);
