// The assistant turns running right now, so other views can ask whether the
// assistant is answering (the own-model check refuses then) and stop them all
// (a space switch). A turn registers under its request id with its session;
// an approved tool call that runs outside a turn registers with its stopper.
import { pythonCancel } from "../../foundation/native";
import { cancelModelRequest } from "../../model";

type StopTurn = () => void;

interface RunningTurn {
  requestId: string;
  sessionId?: string;
  /** Tells the turn's own loop that it was stopped. */
  onStop?: () => void;
}

const turns = new Map<string, RunningTurn>();
const calls = new Set<StopTurn>();

/**
 * Registers a turn for as long as it runs; the answer removes it again.
 * Stopping it cancels its model request (also one that starts later under the
 * same id), its session's calculations, and tells the turn through `onStop`.
 */
export function registerTurn(turn: RunningTurn): () => void {
  turns.set(turn.requestId, turn);
  return () => {
    if (turns.get(turn.requestId) === turn) turns.delete(turn.requestId);
  };
}

/** Adds a running approved-tool call with its stopper; the answer removes it again. */
export function addRunningTurn(stop: StopTurn): () => void {
  calls.add(stop);
  return () => {
    calls.delete(stop);
  };
}

/** Whether a turn of this session runs right now (its question is not unanswered yet). */
export function sessionAnswering(sessionId: string): boolean {
  for (const turn of turns.values()) if (turn.sessionId === sessionId) return true;
  return false;
}

export function activeTurnCount(): number {
  return turns.size + calls.size;
}

/** Stops one running turn by its request id; false when none runs under it. */
export function stopTurn(requestId: string): boolean {
  const turn = turns.get(requestId);
  if (!turn) return false;
  stopRunning(turn);
  return true;
}

/** Asks every running turn and call to stop; each removes itself as it ends. */
export function stopAllTurns(): void {
  for (const turn of [...turns.values()]) stopRunning(turn);
  for (const stop of [...calls]) {
    try {
      stop();
    } catch (e) {
      console.warn("[Zelt Chat] a running action could not be stopped", e);
    }
  }
}

function stopRunning(turn: RunningTurn): void {
  cancelModelRequest(turn.requestId);
  if (turn.sessionId) {
    pythonCancel(turn.sessionId).catch((e) => console.warn("[Zelt Chat] the calculations could not be stopped", e));
  }
  try {
    turn.onStop?.();
  } catch (e) {
    console.warn("[Zelt Chat] a turn could not be stopped", e);
  }
}
