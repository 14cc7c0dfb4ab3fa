// The workspace client in the query cache: listings, texts, searches and
// binary reads under the workspace keys, and the changes with their toasts.
import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";

import { failureMessage } from "../data/cache/queryClient";
import { workspaceKeys } from "../data/cache/queryKeys";
import { useSpaceStore } from "../stores/spaceStore";
import { wsDelete, wsList, wsMkdir, wsRead, wsReadBinary, wsRename, wsSearch, wsWrite, wsWriteBinary, workspaceSpace, type WriteReason } from "./client";
import { parentFolder } from "./paths";

const useSpace = (space?: string | null) => {
  const current = useSpaceStore((s) => s.orgId);
  return space || current;
};

export function useWorkspaceListing(folder: string, space?: string | null) {
  const s = useSpace(space);
  return useQuery({ queryKey: workspaceKeys.list(s, folder), queryFn: () => wsList(folder, s) });
}

export function useWorkspaceFile(path: string, space?: string | null) {
  const s = useSpace(space);
  return useQuery({ queryKey: workspaceKeys.file(s, path), queryFn: () => wsRead(path, s) });
}

export function useWorkspaceSearch(query: string, space?: string | null) {
  const s = useSpace(space);
  return useQuery({ queryKey: workspaceKeys.search(s, query), queryFn: () => wsSearch(query, s), enabled: query.trim() !== "" });
}

export function useWorkspaceBinary(path: string, maxBytes?: number, space?: string | null) {
  const s = useSpace(space);
  return useQuery({ queryKey: workspaceKeys.binary(s, path), queryFn: () => wsReadBinary(path, maxBytes, s) });
}

const failedToast = (action: string) => (error: unknown) => {
  toast.error(`${action} failed: ${failureMessage(error)}`);
};
const refreshWorkspace = (client: QueryClient) => client.invalidateQueries({ queryKey: workspaceKeys.all });

export interface WriteTextChange {
  path: string;
  content: string;
  reason?: WriteReason;
  space?: string | null;
}
export interface PathChange {
  path: string;
  space?: string | null;
}
export interface RenameChange {
  from: string;
  to: string;
  space?: string | null;
}
export interface WriteBytesChange {
  path: string;
  bytes: Uint8Array | number[];
  space?: string | null;
}

/** The space a change happens in, fixed when it starts, so its refresh reaches that space's keys. */
const spaced = <T extends { space?: string | null }>(change: T) => ({ ...change, space: workspaceSpace(change.space) });

export function useWriteWorkspaceFile() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (change: WriteTextChange) => {
      const c = spaced(change);
      await wsWrite(c.path, c.content, c.reason, c.space);
      return c;
    },
    onSuccess: (c) =>
      Promise.all([
        client.invalidateQueries({ queryKey: workspaceKeys.file(c.space, c.path) }),
        client.invalidateQueries({ queryKey: workspaceKeys.list(c.space, parentFolder(c.path)) }),
      ]),
    onError: failedToast("Save"),
  });
}

export function useCreateWorkspaceFolder() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (change: PathChange) => wsMkdir(change.path, change.space),
    onSuccess: () => refreshWorkspace(client),
    onError: failedToast("Create folder"),
  });
}

export function useDeleteWorkspacePath() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (change: PathChange) => wsDelete(change.path, change.space),
    onSuccess: () => refreshWorkspace(client),
    onError: failedToast("Delete"),
  });
}

export function useRenameWorkspacePath() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (change: RenameChange) => wsRename(change.from, change.to, change.space),
    onSuccess: () => refreshWorkspace(client),
    onError: failedToast("Rename"),
  });
}

/** Reports no failure itself (not even the cache's general toast): its callers word their own. */
export function useWriteWorkspaceBytes() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (change: WriteBytesChange) => {
      const c = spaced(change);
      await wsWriteBinary(c.path, c.bytes, c.space);
      return c;
    },
    onSuccess: (c) =>
      Promise.all([
        client.invalidateQueries({ queryKey: workspaceKeys.list(c.space, parentFolder(c.path)) }),
        refreshWorkspace(client),
      ]),
    onError: () => {},
  });
}
