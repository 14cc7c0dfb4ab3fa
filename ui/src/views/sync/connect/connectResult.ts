// What follows an answer of a connect command or a join: the question of what
// this laptop does with the knowledge on both sides, or the first run kept as
// the last cycle; either way the repository status is read again.
import type { FirstSyncResult } from "../../../foundation/native";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { rereadSpace } from "../reads";

export async function settleConnect(space: string, result: FirstSyncResult): Promise<void> {
  const store = useSyncStore.getState();
  if (result.needs_choice && result.remote && result.local) {
    store.setJoinChoice({ space, remote: result.remote, local: result.local });
  } else {
    store.setJoinChoice(null);
    store.keepCycle(space, result.report);
  }
  await Promise.all([store.refresh(space), rereadSpace(space)]);
}
