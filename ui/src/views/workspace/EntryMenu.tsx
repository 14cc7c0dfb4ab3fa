// The right-click menu of a tree entry: the actions its hover buttons offer,
// and nothing else. A folder makes a file or folder in it; a document file
// goes to the knowledge base; every entry is renamed or deleted (after the
// same question the delete button asks).
import { useRef, useState } from "react";

import { PopupMenu, type PopupItem } from "../../foundation/shell/popup/PopupMenu";
import type { PopupAnchor } from "../../foundation/shell/popup/popupPlace";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import type { WorkspaceEntry } from "../../foundation/workspace";
import { addWorkspaceFileToKnowledge } from "../../explorer/addToKnowledge";
import { DOCUMENT_FILE } from "../../knowledge/intake";
import { ConfirmDialog } from "../common/ConfirmButton";
import { useExplorer } from "./explorerContext";
import { DeleteIcon, KnowledgeIcon, NewFileIcon, NewFolderIcon, RenameIcon } from "./workspaceIcons";
import { ENTRY_TEXTS } from "./workspaceTexts";

export type EntryAction = "new-file" | "new-folder" | "add-to-knowledge" | "rename" | "delete";

/** The actions of an entry's menu, in the order shown: those of its hover buttons. */
export function entryActions(entry: Pick<WorkspaceEntry, "name" | "is_dir">): EntryAction[] {
  if (entry.is_dir) return ["new-file", "new-folder", "rename", "delete"];
  return DOCUMENT_FILE.test(entry.name) ? ["add-to-knowledge", "rename", "delete"] : ["rename", "delete"];
}

export function EntryMenu({ entry, at, onClose }: { entry: WorkspaceEntry; at: PopupAnchor; onClose: () => void }) {
  const explorer = useExplorer();
  const inTeamSpace = useSpaceStore((s) => s.spaceKind === "team");
  const [asking, setAsking] = useState(false);
  // Set as Delete is chosen, before the menu hears it closes: the question takes the menu's place.
  const willAsk = useRef(false);

  if (asking)
    return (
      <ConfirmDialog
        question={entry.is_dir ? ENTRY_TEXTS.deleteFolder(entry.name) : ENTRY_TEXTS.deleteFile(entry.name)}
        confirmLabel={ENTRY_TEXTS.delete}
        teamNote={inTeamSpace}
        onCancel={onClose}
        onConfirm={() => {
          onClose();
          void explorer.remove(entry.path);
        }}
      />
    );

  const item: Record<EntryAction, Omit<PopupItem, "key">> = {
    "new-file": { label: ENTRY_TEXTS.newFileInFolder, icon: <NewFileIcon />, onSelect: () => explorer.openField({ kind: "new-file", folder: entry.path }) },
    "new-folder": { label: ENTRY_TEXTS.newFolderInFolder, icon: <NewFolderIcon />, onSelect: () => explorer.openField({ kind: "new-folder", folder: entry.path }) },
    "add-to-knowledge": {
      label: ENTRY_TEXTS.addToKnowledgeShort,
      title: ENTRY_TEXTS.addToKnowledge,
      icon: <KnowledgeIcon />,
      onSelect: () => void addWorkspaceFileToKnowledge(entry),
    },
    rename: { label: ENTRY_TEXTS.rename, icon: <RenameIcon />, onSelect: () => explorer.openField({ kind: "rename", path: entry.path }) },
    delete: {
      label: ENTRY_TEXTS.delete,
      icon: <DeleteIcon />,
      danger: true,
      onSelect: () => {
        willAsk.current = true;
        setAsking(true);
      },
    },
  };
  return (
    <PopupMenu
      label={ENTRY_TEXTS.menuLabel(entry.name)}
      items={entryActions(entry).map((action) => ({ key: action, ...item[action] }))}
      at={at}
      onClose={() => !willAsk.current && onClose()}
    />
  );
}
