// What every part of the Workspace section shares: the space, the one name
// field that may be open, and the changes (through the workspace client's
// mutations), including what a drop onto a folder does.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

import { workspaceKeys } from "../../foundation/data";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import {
  parentFolder,
  useCreateWorkspaceFolder,
  useDeleteWorkspacePath,
  useRenameWorkspacePath,
  useWriteWorkspaceBytes,
  useWriteWorkspaceFile,
  workspacePathProblem,
  type WorkspaceListing,
} from "../../foundation/workspace";
import { WORKSPACE_PATH_DRAG_TYPE } from "../../explorer/entries";
import { deleteWorkspaceEntry, moveWorkspaceEntry, renameWorkspaceEntry } from "../../explorer/entryChanges";
import { createWorkspaceFile, createWorkspaceFolder } from "../../explorer/newEntries";
import { NOT_IN_KNOWLEDGE_FAMILY } from "../../explorer/notInKnowledge";
import { uploadFiles } from "../../explorer/upload";

/** The one name field of the section: a new file or folder in a folder ("" for the top), or a rename. */
export type NameFieldState = { kind: "new-file" | "new-folder"; folder: string } | { kind: "rename"; path: string };

export interface Explorer {
  space: string;
  field: NameFieldState | null;
  openField: (field: NameFieldState) => void;
  closeField: () => void;
  createFile: (folder: string, typed: string) => Promise<void>;
  createFolder: (folder: string, typed: string) => Promise<void>;
  rename: (path: string, name: string) => Promise<void>;
  remove: (path: string) => Promise<void>;
  upload: (files: readonly File[], folder: string) => Promise<void>;
  /** Files from the computer are uploaded into the folder; a dragged entry of this space moves there. */
  dropInto: (folder: string, data: DataTransfer) => Promise<void>;
}

/** Whether the drag carries files from the computer or an entry of the tree. */
export const acceptsDrag = (data: DataTransfer): boolean => {
  const types = Array.from(data.types ?? []);
  return types.includes("Files") || types.includes(WORKSPACE_PATH_DRAG_TYPE);
};

/**
 * The path a drag names, only when it passes the path check and is an entry
 * of this space's listings: drag data can come from any page, and a move
 * acts on whatever it names.
 */
function draggedEntryPath(data: DataTransfer, space: string, client: QueryClient): string | null {
  const path = data.getData(WORKSPACE_PATH_DRAG_TYPE);
  if (!path || workspacePathProblem(path) !== null) return null;
  const listing = client.getQueryData<WorkspaceListing>(workspaceKeys.list(space, parentFolder(path)));
  return listing?.entries.some((entry) => entry.path === path) ? path : null;
}

const ExplorerContext = createContext<Explorer | null>(null);

export function useExplorer(): Explorer {
  const explorer = useContext(ExplorerContext);
  if (!explorer) throw new Error("useExplorer outside the Workspace section");
  return explorer;
}

export function ExplorerProvider({ children }: { children: ReactNode }) {
  const space = useSpaceStore((s) => s.orgId);
  const client = useQueryClient();
  const [field, setField] = useState<NameFieldState | null>(null);
  const writeFile = useWriteWorkspaceFile();
  const makeFolder = useCreateWorkspaceFolder();
  const renamePath = useRenameWorkspacePath();
  const deletePath = useDeleteWorkspacePath();
  const writeBytes = useWriteWorkspaceBytes();
  const { mutateAsync: write } = writeFile;
  const { mutateAsync: make } = makeFolder;
  const { mutateAsync: renameIt } = renamePath;
  const { mutateAsync: deleteIt } = deletePath;
  const { mutateAsync: writeIt } = writeBytes;

  const explorer = useMemo<Explorer>(() => {
    // New, moved and deleted files change what the strip of unread documents lists.
    const refreshStrip = () => void client.invalidateQueries({ queryKey: NOT_IN_KNOWLEDGE_FAMILY });
    const upload = async (files: readonly File[], folder: string) => {
      if ((await uploadFiles(files, folder, space, writeIt)) > 0) refreshStrip();
    };
    return {
      space,
      field,
      openField: (next) => {
        if (next.kind !== "rename" && next.folder !== "") useWorkspaceTreeStore.getState().setExpanded(next.folder, true);
        setField(next);
      },
      closeField: () => setField(null),
      createFile: async (folder, typed) => {
        await createWorkspaceFile(folder, typed, space, write);
      },
      createFolder: async (folder, typed) => {
        await createWorkspaceFolder(folder, typed, space, make);
      },
      rename: async (path, name) => {
        if (await renameWorkspaceEntry(path, name, space, renameIt)) refreshStrip();
      },
      remove: async (path) => {
        if (await deleteWorkspaceEntry(path, space, deleteIt)) refreshStrip();
      },
      upload,
      dropInto: async (folder, data) => {
        const files = Array.from(data.files ?? []);
        if (files.length > 0) return upload(files, folder);
        const path = draggedEntryPath(data, space, client);
        if (path !== null && (await moveWorkspaceEntry(path, folder, space, renameIt))) refreshStrip();
      },
    };
  }, [space, field, client, write, make, renameIt, deleteIt, writeIt]);

  return <ExplorerContext.Provider value={explorer}>{children}</ExplorerContext.Provider>;
}
