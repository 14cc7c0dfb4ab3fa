// One body sent to the own server and read back as model events: the part
// that the streamed answers and the structured calls share.
import { ownModelCancel } from "../../foundation/native";
import type { RunningRequest } from "../registry";
import { readMessageEvents, type MessageStreamResult } from "../stream/readMessageEvents";
import type { ModelStreamEvent } from "../types";
import { completionStreamToMessageEvents } from "./completionStream";
import { openOwnModelChannel, type OwnModelFinal } from "./ownModelChannel";

/** An abort of the request asks the native side to end its stream; a failure of that ask changes nothing. */
export function cancelNativelyOnAbort(running: RunningRequest): () => void {
  const onAbort = () => {
    ownModelCancel(running.requestId).catch(() => {});
  };
  running.signal.addEventListener("abort", onAbort, { once: true });
  return () => running.signal.removeEventListener("abort", onAbort);
}

export interface OwnModelRun {
  result: MessageStreamResult;
  final: OwnModelFinal;
}

/** `onEvent` also gets the closing message when it has already come. */
export async function runOwnModelBody(
  running: RunningRequest,
  body: unknown,
  onEvent: (event: ModelStreamEvent, final: OwnModelFinal | null) => void,
): Promise<OwnModelRun> {
  const channel = openOwnModelChannel(running.requestId, body, running.signal);
  const events = completionStreamToMessageEvents(channel.bytes, running.signal);
  const result = await readMessageEvents(events, (event) => onEvent(event, channel.settled()));
  return { result, final: await channel.final };
}
