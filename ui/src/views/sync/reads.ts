// The sync views' reads through the query cache, under keys that name the
// space, so that a refresh after incoming records reaches them too.
import { useQuery } from "@tanstack/react-query";

import { queryClient } from "../../foundation/data";
import { kbDuplicates, syncConflicts, syncHistory, syncMachine } from "../../foundation/native";

export const syncKeys = {
  history: (space: string, limit: number) => ["sync-history", space, limit] as const,
  conflicts: (space: string) => ["sync-conflicts", space] as const,
  duplicates: (space: string) => ["kb-duplicates", space] as const,
  machine: () => ["sync-machine"] as const,
};

// Failures show at once in the views, which say what failed.
const once = { retry: false, staleTime: 0 } as const;

export const useSyncHistory = (space: string, limit: number) =>
  useQuery({ queryKey: syncKeys.history(space, limit), queryFn: () => syncHistory(space, limit), enabled: space !== "", ...once });

export const useConflicts = (space: string) =>
  useQuery({ queryKey: syncKeys.conflicts(space), queryFn: () => syncConflicts(space), enabled: space !== "", ...once });

export const useDuplicates = (space: string) =>
  useQuery({ queryKey: syncKeys.duplicates(space), queryFn: () => kbDuplicates(space), enabled: space !== "", ...once });

export const useThisMachine = () => useQuery({ queryKey: syncKeys.machine(), queryFn: () => syncMachine(), ...once });

/** Reads the space's history, conflicts and documents read twice again. */
export function rereadSpace(space: string): Promise<void> {
  return Promise.all(
    [["sync-history", space], syncKeys.conflicts(space), syncKeys.duplicates(space)].map((queryKey) =>
      queryClient.invalidateQueries({ queryKey }),
    ),
  ).then(() => undefined);
}
