// The window's repulsion helpers, on Node worker threads: the helper's code
// is bundled by Vite into one script that each thread runs, and each thread
// is reached over a port of its own, as the layout's worker reaches them.
import { fileURLToPath } from "node:url";
import { MessageChannel, Worker } from "node:worker_threads";

import { build, type Rollup } from "vite";

import { helperOverPort, type PortLike } from "../../src/graph/layout/repulsionPort";
import type { RepulsionHelper } from "../../src/graph/layout/sharedLayout";

async function helperScript(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(new URL("./repulsionThread.ts", import.meta.url)), formats: ["cjs"], fileName: "repulsion-thread" },
      rollupOptions: { external: ["node:worker_threads"] },
    },
  })) as Rollup.RollupOutput[] | Rollup.RollupOutput;
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}

export interface RepulsionThreads {
  helpers: RepulsionHelper[];
  stop(): Promise<void>;
}

export async function startRepulsionThreads(count: number): Promise<RepulsionThreads> {
  const script = await helperScript();
  const threads = Array.from({ length: count }, () => new Worker(script, { eval: true }));
  const helpers = threads.map((thread) => {
    const { port1, port2 } = new MessageChannel();
    thread.postMessage({ port: port2 }, [port2]);
    return helperOverPort(port1 as unknown as PortLike);
  });
  return { helpers, stop: async () => void (await Promise.all(threads.map((t) => t.terminate()))) };
}
