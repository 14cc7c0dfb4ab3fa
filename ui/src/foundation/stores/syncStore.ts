// The repository sync state of the window: the current space's repository
// status, its runs and change list, and the latest status of every space. One
// run goes at a time; what a run or read answers for a space that is no longer
// current is handed back to its caller but never shown.
import { create } from "zustand";

import {
  errorText,
  gitSyncChanges,
  gitSyncNow,
  gitSyncRun,
  gitSyncStatus,
  type KnowledgeCounts,
  type RepositoryStatus,
  type SyncChanges,
  type SyncMode,
  type SyncRunReport,
  type SyncStatus,
} from "../native";
import { useSpaceStore } from "./spaceStore";

export type { SyncStatus };

/** A first sync that asks what this laptop does with the knowledge on both sides. */
export interface JoinChoice {
  space: string;
  remote: KnowledgeCounts;
  local: KnowledgeCounts;
}

export interface SyncSpaceFields {
  /** The repository status of the current space (`git_sync_status`). */
  status: RepositoryStatus | null;
  running: boolean;
  runningSpace: string | null;
  runningMode: string | null;
  lastCycle: SyncRunReport | null;
  lastError: string | null;
  needsReload: boolean;
  changes: SyncChanges | null;
  loadingChanges: boolean;
  joinChoice: JoinChoice | null;
}

export interface SyncState extends SyncSpaceFields {
  /** The latest status of every space, by space id. */
  statuses: Record<string, SyncStatus>;
  setSyncStatus: (status: SyncStatus) => void;
  /** `git_sync_now`; null when another run goes or the run failed. */
  syncNow: (space: string) => Promise<SyncRunReport | null>;
  /** `git_sync_run` with the mode; sets `needsReload` when records came in. */
  runCycle: (space: string, mode: SyncMode) => Promise<SyncRunReport | null>;
  /** Keeps a report of a run made elsewhere (a connect, a join, a start-over) as the last cycle. */
  keepCycle: (space: string, report: SyncRunReport | null) => void;
  refresh: (space: string) => Promise<RepositoryStatus | null>;
  refreshChanges: (space: string) => Promise<SyncChanges | null>;
  setJoinChoice: (choice: JoinChoice | null) => void;
  setLastError: (space: string, text: string | null) => void;
  resetForSpace: () => void;
  resetStatuses: () => void;
}

export const SYNC_SPACE_DEFAULTS: SyncSpaceFields = {
  status: null,
  running: false,
  runningSpace: null,
  runningMode: null,
  lastCycle: null,
  lastError: null,
  needsReload: false,
  changes: null,
  loadingChanges: false,
  joinChoice: null,
};

const isCurrent = (space: string) => useSpaceStore.getState().orgId === space;

export const useSyncStore = create<SyncState>()((set, get) => {
  async function run(space: string, mode: SyncMode, start: () => Promise<SyncRunReport>, marksReload: boolean) {
    if (get().running) return null;
    set({ running: true, runningSpace: space, runningMode: mode });
    let report: SyncRunReport | null = null;
    try {
      report = await start();
      if (isCurrent(space))
        set({ lastCycle: report, lastError: null, ...(marksReload && report?.import?.changed ? { needsReload: true } : {}) });
    } catch (e) {
      if (isCurrent(space)) set({ lastError: errorText(e) });
    } finally {
      set({ running: false, runningSpace: null, runningMode: null });
    }
    await get().refresh(space);
    return report;
  }

  return {
    ...SYNC_SPACE_DEFAULTS,
    statuses: {},
    setSyncStatus: (status) => {
      if (!status.space_id) return;
      const before = get().statuses[status.space_id];
      // A sync that succeeded since (the automatic one, say) ends the story of
      // an earlier failure kept from "Sync now".
      const succeededSince =
        isCurrent(status.space_id) && !status.last_error && !!status.last_sync_at && status.last_sync_at !== before?.last_sync_at;
      set({ statuses: { ...get().statuses, [status.space_id]: status }, ...(succeededSince ? { lastError: null } : {}) });
    },
    syncNow: (space) => run(space, "sync", () => gitSyncNow(space), false),
    runCycle: (space, mode) => run(space, mode, () => gitSyncRun(space, mode), true),
    keepCycle: (space, report) => {
      if (isCurrent(space)) set({ lastCycle: report, lastError: null });
    },
    refresh: async (space) => {
      try {
        const status = await gitSyncStatus(space);
        if (isCurrent(space)) set({ status });
        return status;
      } catch (e) {
        console.warn("[sync] status read failed", e);
        if (isCurrent(space)) set({ lastError: errorText(e) });
        return null;
      }
    },
    refreshChanges: async (space) => {
      if (isCurrent(space)) set({ loadingChanges: true });
      try {
        const changes = await gitSyncChanges(space);
        if (isCurrent(space)) set({ changes });
        return changes;
      } catch (e) {
        if (isCurrent(space)) set({ lastError: errorText(e) });
        return null;
      } finally {
        if (isCurrent(space)) set({ loadingChanges: false });
      }
    },
    setJoinChoice: (joinChoice) => set({ joinChoice }),
    setLastError: (space, lastError) => {
      if (isCurrent(space)) set({ lastError });
    },
    resetForSpace: () =>
      set({ status: null, changes: null, loadingChanges: false, lastCycle: null, lastError: null, needsReload: false, joinChoice: null }),
    resetStatuses: () => set({ statuses: {} }),
  };
});
