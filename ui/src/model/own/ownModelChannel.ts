// One own-model stream as bytes: the native side relays the server's answer
// over a channel as text chunks and closes with one final message.
import { Channel, ownModelStream } from "../../foundation/native";
import type { RefusalCause } from "./refusalCause";
import { CHANNEL_FAILED_TEXT } from "./texts";

export type OwnModelFinal =
  | { kind: "finished" }
  | { kind: "cancelled" }
  | { kind: "failed"; message: string }
  | { kind: "refused"; status: number; host: string; cause: RefusalCause };

type ChannelMessage = { kind: "chunk"; text: string } | OwnModelFinal;

export interface OwnModelChannel {
  bytes: ReadableStream<Uint8Array>;
  /** The closing message (settled once the byte stream has ended). */
  final: Promise<OwnModelFinal>;
  /** The closing message if it has come, for decisions made while reading. */
  settled(): OwnModelFinal | null;
}

function rejectionText(rejection: unknown): string | null {
  if (typeof rejection === "string") return rejection === "" ? null : rejection;
  const message = (rejection as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : null;
}

/**
 * Starts `own_model_stream` for the body. The channel is closed after its
 * final message, when the invocation rejects, or when the request is aborted
 * (then the bytes end in error at once, whatever the native side still sends).
 */
export function openOwnModelChannel(requestId: string, body: unknown, signal?: AbortSignal): OwnModelChannel {
  const encoder = new TextEncoder();
  let settle!: (final: OwnModelFinal) => void;
  const final = new Promise<OwnModelFinal>((resolve) => (settle = resolve));
  let over = false;
  let closing: OwnModelFinal | null = null;
  let channel!: Channel<ChannelMessage>;
  let controller!: ReadableStreamDefaultController<Uint8Array>;

  const end = (message: OwnModelFinal, failure?: unknown) => {
    if (over) return;
    over = true;
    closing = message;
    signal?.removeEventListener("abort", onAbort);
    channel.close();
    settle(message);
    if (unread) return;
    if (failure === undefined) controller.close();
    else controller.error(failure);
  };
  const onAbort = () => end({ kind: "cancelled" }, new Error("cancelled"));

  let unread = false;
  const bytes = new ReadableStream<Uint8Array>({
    start(c) {
      controller = c;
    },
    cancel() {
      unread = true;
    },
  });
  channel = new Channel<ChannelMessage>((message) => {
    if (over) return;
    if (message?.kind === "chunk") {
      if (!unread && typeof message.text === "string" && message.text !== "") controller.enqueue(encoder.encode(message.text));
    } else {
      end(message as OwnModelFinal);
    }
  });
  signal?.addEventListener("abort", onAbort, { once: true });
  if (signal?.aborted) onAbort();
  else {
    ownModelStream(requestId, body, channel as Channel).catch((rejection) => {
      const message = rejectionText(rejection) ?? CHANNEL_FAILED_TEXT;
      end({ kind: "failed", message }, new Error(message));
    });
  }
  return { bytes, final, settled: () => closing };
}
