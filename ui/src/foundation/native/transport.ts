// The one way between the page and the native side. In the application window
// the shell injects it as `window.__ZELT_IPC__` before any page script runs;
// unit tests install a fake with the same shape.

export interface InvokeOptions {
  /** Extra request headers (the file service takes a path and options here). */
  headers?: Record<string, string>;
}

export type RawBody = Uint8Array | ArrayBuffer;

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface Transport {
  /** Resolves with the command's answer; rejects with its text (a string). */
  invoke(cmd: string, args: unknown, options?: InvokeOptions): Promise<unknown>;
  /** Subscribes to a native event; answers the function that unsubscribes. */
  listen(event: string, handler: (event: NativeEvent) => void): () => void;
  /** Registers a channel's receiver; messages arrive with their running index. */
  registerChannel(onMessage: (index: number, message: unknown) => void): number;
  unregisterChannel(id: number): void;
}

declare global {
  interface Window {
    __ZELT_IPC__?: Transport;
  }
}

let installed: Transport | null = null;

/** Replaces the window's bridge (tests); `null` goes back to it. */
export function setTransport(transport: Transport | null): void {
  installed = transport;
}

export function transport(): Transport {
  const t = installed ?? (typeof window !== "undefined" ? window.__ZELT_IPC__ : undefined);
  if (!t) throw "The native bridge is not available in this page.";
  return t;
}
