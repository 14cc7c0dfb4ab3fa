import { transport } from "./transport";

export const CHANNEL_PREFIX = "__CHANNEL__:";

/**
 * Carries messages from a running native command to the page in order. Pass it
 * as a command argument; it travels as "__CHANNEL__:ID". A message that arrives
 * ahead of its turn waits until the ones before it are delivered.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;
  private next = 0;
  private early = new Map<number, T>();

  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => {});
    this.id = transport().registerChannel((index, message) => this.receive(index, message as T));
  }

  private receive(index: number, message: T): void {
    this.early.set(index, message);
    while (this.early.has(this.next)) {
      const m = this.early.get(this.next) as T;
      this.early.delete(this.next);
      this.next += 1;
      this.onmessage(m);
    }
  }

  /** Stops delivery (the command has finished). */
  close(): void {
    transport().unregisterChannel(this.id);
  }

  toJSON(): string {
    return `${CHANNEL_PREFIX}${this.id}`;
  }
}
