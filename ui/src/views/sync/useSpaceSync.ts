// What every sync view reads of the current space: which space it is, its
// latest status line and its repository status from the sync store.
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useSyncStore } from "../../foundation/stores/syncStore";
import type { RepositoryStatus, SyncStatus } from "../../foundation/native";
import { laptopName } from "./syncTexts";

export interface SpaceSync {
  space: string;
  team: boolean;
  status: SyncStatus | null;
  repository: RepositoryStatus | null;
}

export function useSpaceSync(): SpaceSync {
  const space = useSpaceStore((s) => s.orgId);
  const team = useSpaceStore((s) => s.spaceKind === "team");
  const status = useSyncStore((s) => s.statuses[space] ?? null);
  const repository = useSyncStore((s) => s.status);
  return { space, team, status, repository };
}

/** "Up to date" with the time of the last sync, the status text, or "Sync is off". */
export function chipText(status: SyncStatus | null, ago: (time: string) => string): string {
  if (status?.state === "idle") return status.last_sync_at ? `Up to date, ${ago(status.last_sync_at)}` : "Up to date";
  return status?.text || "Sync is off";
}

export const needsAttention = (status: SyncStatus | null | undefined): boolean =>
  status?.state === "attention" || status?.state === "decide";

/** The names of the other computers that write into the repository. */
export function otherComputers(repository: RepositoryStatus | null): string[] {
  const me = repository?.machine?.id;
  return (repository?.machines ?? []).filter((m) => m.id !== me).map((m) => laptopName(m.name));
}

/** A computer's name by its id, else the fallback. */
export function computerName(repository: RepositoryStatus | null, id: string | null | undefined, fallback: string): string {
  const name = id ? repository?.machines?.find((m) => m.id === id)?.name : undefined;
  return name ? laptopName(name) : fallback;
}
