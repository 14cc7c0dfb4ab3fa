// Answering the question a first sync or a started-over repository asks, with
// `git_sync_join` and the chosen mode; one answer at a time.
import { useState } from "react";

import { errorText, gitSyncJoin } from "../../../foundation/native";
import { settleConnect } from "../connect/connectResult";

export type JoinMode = "replace" | "add" | "mirror";

export function useJoin(space: string) {
  const [running, setRunning] = useState<JoinMode | null>(null);
  const [error, setError] = useState<string | null>(null);
  async function join(mode: JoinMode) {
    if (running) return;
    setRunning(mode);
    setError(null);
    try {
      await settleConnect(space, await gitSyncJoin(space, mode));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setRunning(null);
    }
  }
  return { running, error, join };
}
