// A stand-in for the native side in the front end's unit tests: handlers per
// command, every call recorded (with its arguments as they would travel),
// rejections as strings, events and channels driven by the test.
import { Channel } from "./channel";
import { setTransport, type InvokeOptions, type NativeEvent, type Transport } from "./transport";

export interface RecordedCall {
  cmd: string;
  /** The arguments as the bridge sends them (JSON round trip: channels become "__CHANNEL__:ID"). */
  args: unknown;
  /** The arguments as the caller passed them (channels as objects, raw bytes as they are). */
  raw: unknown;
  options?: InvokeOptions;
}

type Handler = (args: any, call: RecordedCall) => unknown;

const onWire = (args: unknown): unknown =>
  args instanceof Uint8Array || args instanceof ArrayBuffer ? args : JSON.parse(JSON.stringify(args ?? {}));

export class FakeBridge implements Transport {
  readonly calls: RecordedCall[] = [];
  private handlers = new Map<string, Handler>();
  private listeners = new Map<string, Set<(e: NativeEvent) => void>>();
  private channels = new Map<number, (index: number, message: unknown) => void>();
  private sent = new Map<number, number>();
  private nextChannel = 1;

  /** Answers `cmd` with the handler's value; a handler that throws a string rejects with it. */
  on(cmd: string, handler: Handler): this {
    this.handlers.set(cmd, handler);
    return this;
  }

  invoke(cmd: string, args: unknown, options?: InvokeOptions): Promise<unknown> {
    const recorded: RecordedCall = { cmd, args: onWire(args), raw: args, options };
    this.calls.push(recorded);
    const handler = this.handlers.get(cmd);
    if (!handler) return Promise.reject(`Command ${cmd} not found`);
    try {
      return Promise.resolve(handler(recorded.args, recorded));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  callsOf(cmd: string): RecordedCall[] {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  listen(event: string, handler: (e: NativeEvent) => void): () => void {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(handler);
    return () => {
      set.delete(handler);
    };
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  emit(event: string, payload: unknown): void {
    for (const h of [...(this.listeners.get(event) ?? [])]) h({ event, payload });
  }

  registerChannel(onMessage: (index: number, message: unknown) => void): number {
    const id = this.nextChannel++;
    this.channels.set(id, onMessage);
    return id;
  }

  unregisterChannel(id: number): void {
    this.channels.delete(id);
  }

  /** Drives the channel a call carried (the first Channel among its top-level arguments). */
  channelOf(call: RecordedCall) {
    const raw = (call.raw ?? {}) as Record<string, unknown>;
    const channel = Object.values(raw).find((v) => v instanceof Channel) as Channel | undefined;
    if (!channel) throw new Error(`${call.cmd} carried no channel`);
    return this.channel(channel.id);
  }

  channel(id: number) {
    return {
      /** The next message in order. */
      send: (message: unknown) => {
        const index = this.sent.get(id) ?? 0;
        this.sent.set(id, index + 1);
        this.channels.get(id)?.(index, message);
      },
      /** A message with an explicit running index (to deliver out of order). */
      sendAt: (index: number, message: unknown) => this.channels.get(id)?.(index, message),
      open: () => this.channels.has(id),
    };
  }
}

/** Installs a fresh fake as the page's bridge; `uninstall` goes back to the window's. */
export function installFakeBridge(): FakeBridge {
  const fake = new FakeBridge();
  setTransport(fake);
  return fake;
}

export function uninstallFakeBridge(): void {
  setTransport(null);
}
