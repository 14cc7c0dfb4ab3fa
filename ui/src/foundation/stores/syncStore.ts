// The repository sync state: the current space's status and runs, and the
// latest status of every space. The runs and reads come with the sync views.
import { create } from "zustand";

/** The payload of "sync-status", as the native side sends it. */
export interface SyncStatus {
  space_id: string;
  state: string;
  text?: string | null;
  last_sync_at?: string | null;
  last_error?: string | null;
  to_decide?: unknown;
  auto?: boolean;
  changed?: boolean;
  [field: string]: unknown;
}

export interface SyncSpaceFields {
  status: SyncStatus | null;
  running: boolean;
  runningSpace: string | null;
  runningMode: string | null;
  lastCycle: unknown;
  lastError: string | null;
  needsReload: boolean;
  changes: unknown;
  loadingChanges: boolean;
}

export interface SyncState extends SyncSpaceFields {
  statuses: Record<string, SyncStatus>;
  setSyncStatus: (status: SyncStatus) => void;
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
};

export const useSyncStore = create<SyncState>()((set, get) => ({
  ...SYNC_SPACE_DEFAULTS,
  statuses: {},
  setSyncStatus: (status) => set({ statuses: { ...get().statuses, [status.space_id]: status } }),
  resetForSpace: () => set({ status: null, changes: null, lastCycle: null, lastError: null, needsReload: false }),
  resetStatuses: () => set({ statuses: {} }),
}));
