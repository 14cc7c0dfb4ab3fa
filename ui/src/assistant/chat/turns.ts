// The assistant turns running right now, so other views can ask whether the
// assistant is answering (the own-model check refuses then) and stop them all
// (a space switch). A turn adds itself with its stop and removes itself when done.

type StopTurn = () => void;

const running = new Set<StopTurn>();

/** Adds a running turn; the answer removes it again. */
export function addRunningTurn(stop: StopTurn): () => void {
  running.add(stop);
  return () => {
    running.delete(stop);
  };
}

export function activeTurnCount(): number {
  return running.size;
}

/** Asks every running turn to stop; each removes itself as it ends. */
export function stopAllTurns(): void {
  for (const stop of [...running]) {
    try {
      stop();
    } catch (e) {
      console.warn("[chat] a turn could not be stopped", e);
    }
  }
}
