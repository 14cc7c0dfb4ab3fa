// One entry of the tree, indented 12 pixels a level: a folder opens or closes
// on a click, a file opens its tab. Hover buttons make entries in a folder,
// hand a document to the knowledge base, rename and delete. Every entry can
// be dragged (not while renamed) and takes drops into its folder (a file's
// own folder for a file).
import { useState, type DragEvent, type MouseEvent } from "react";

import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import { parentFolder, type WorkspaceEntry } from "../../foundation/workspace";
import { addWorkspaceFileToKnowledge } from "../../explorer/addToKnowledge";
import { WORKSPACE_PATH_DRAG_TYPE } from "../../explorer/entries";
import { DOCUMENT_FILE } from "../../knowledge/intake";
import { openWorkspaceTab } from "../../markdown/links/openWorkspaceTab";
import type { PopupAnchor } from "../../foundation/shell/popup/popupPlace";
import { ConfirmButton } from "../common/ConfirmButton";
import { EntryMenu } from "./EntryMenu";
import { useExplorer } from "./explorerContext";
import { NameField } from "./NameField";
import { useDropTarget } from "./useDropTarget";
import { ChevronIcon, DeleteIcon, FileIcon, FolderIcon, KnowledgeIcon, NewFileIcon, NewFolderIcon, RenameIcon } from "./workspaceIcons";
import { ENTRY_TEXTS } from "./workspaceTexts";

export const INDENT_PX = 12;
export const rowIndent = (depth: number) => ({ paddingLeft: 4 + depth * INDENT_PX });

function AddToKnowledgeButton({ entry }: { entry: WorkspaceEntry }) {
  const [adding, setAdding] = useState(false);
  const add = async () => {
    setAdding(true);
    try {
      await addWorkspaceFileToKnowledge(entry);
    } finally {
      setAdding(false);
    }
  };
  return (
    <button
      type="button"
      className="ws-row-action"
      title={ENTRY_TEXTS.addToKnowledge}
      aria-label={ENTRY_TEXTS.addLabel(entry.name)}
      disabled={adding}
      onClick={() => void add()}
    >
      <KnowledgeIcon />
    </button>
  );
}

export function WorkspaceTreeEntry({ entry, depth }: { entry: WorkspaceEntry; depth: number }) {
  const explorer = useExplorer();
  const open = useWorkspaceTreeStore((s) => entry.is_dir && s.expandedPaths.has(entry.path));
  const published = useWorkspaceTreeStore((s) => s.publishedPaths.has(entry.path));
  const renaming = explorer.field?.kind === "rename" && explorer.field.path === entry.path;
  const folder = entry.is_dir ? entry.path : parentFolder(entry.path);
  const drop = useDropTarget(folder, entry.is_dir ? () => useWorkspaceTreeStore.getState().setExpanded(entry.path, true) : undefined);
  const [menuAt, setMenuAt] = useState<PopupAnchor | null>(null);
  const openMenu = (e: MouseEvent<HTMLElement>) => {
    e.preventDefault();
    if (renaming) return;
    // From the keyboard (the menu key, Shift+F10) there is no pointer: the menu hangs under the row.
    const keyboard = e.clientX === 0 && e.clientY === 0;
    setMenuAt(keyboard ? { rect: e.currentTarget.getBoundingClientRect(), align: "start" } : { x: e.clientX, y: e.clientY });
  };

  const onDragStart = (e: DragEvent) => {
    e.dataTransfer.setData(WORKSPACE_PATH_DRAG_TYPE, entry.path);
    e.dataTransfer.effectAllowed = "move";
  };
  const activate = () => {
    if (entry.is_dir) useWorkspaceTreeStore.getState().toggleExpanded(entry.path);
    else openWorkspaceTab(entry.path);
  };

  return (
    <div
      className={["ws-row ws-entry", drop.over && "drop-over", menuAt && "menu-open"].filter(Boolean).join(" ")}
      style={rowIndent(depth)}
      draggable={!renaming}
      onDragStart={renaming ? undefined : onDragStart}
      data-path={entry.path}
      onContextMenu={openMenu}
      {...drop.handlers}
    >
      {menuAt && <EntryMenu entry={entry} at={menuAt} onClose={() => setMenuAt(null)} />}
      {renaming ? (
        <span className="ws-row-field">
          <span className="ws-row-icon">{entry.is_dir ? <FolderIcon open={open} /> : <FileIcon />}</span>
          <NameField
            initial={entry.name}
            hint={entry.name}
            label={ENTRY_TEXTS.renameLabel(entry.name)}
            onSubmit={(name) => {
              explorer.closeField();
              void explorer.rename(entry.path, name);
            }}
            onCancel={explorer.closeField}
          />
        </span>
      ) : (
        <>
          <button
            type="button"
            className="ws-row-open"
            onClick={activate}
            aria-expanded={entry.is_dir ? open : undefined}
            title={entry.path}
          >
            {entry.is_dir ? <ChevronIcon open={open} /> : <span className="ws-chevron-space" />}
            <span className="ws-row-icon">{entry.is_dir ? <FolderIcon open={open} /> : <FileIcon />}</span>
            <span className="ws-row-name">{entry.name}</span>
            {published && !entry.is_dir && (
              <span className="ws-badge" title={ENTRY_TEXTS.publishedTitle}>
                {ENTRY_TEXTS.published}
              </span>
            )}
          </button>
          <span className="ws-row-actions">
            {entry.is_dir && (
              <>
                <button
                  type="button"
                  className="ws-row-action"
                  title={ENTRY_TEXTS.newFileInFolder}
                  aria-label={ENTRY_TEXTS.newFileInFolder}
                  onClick={() => explorer.openField({ kind: "new-file", folder: entry.path })}
                >
                  <NewFileIcon />
                </button>
                <button
                  type="button"
                  className="ws-row-action"
                  title={ENTRY_TEXTS.newFolderInFolder}
                  aria-label={ENTRY_TEXTS.newFolderInFolder}
                  onClick={() => explorer.openField({ kind: "new-folder", folder: entry.path })}
                >
                  <NewFolderIcon />
                </button>
              </>
            )}
            {!entry.is_dir && DOCUMENT_FILE.test(entry.name) && <AddToKnowledgeButton entry={entry} />}
            <button
              type="button"
              className="ws-row-action"
              title={ENTRY_TEXTS.rename}
              aria-label={ENTRY_TEXTS.renameLabel(entry.name)}
              onClick={() => explorer.openField({ kind: "rename", path: entry.path })}
            >
              <RenameIcon />
            </button>
            <ConfirmButton
              className="ws-row-action danger"
              title={ENTRY_TEXTS.delete}
              label={ENTRY_TEXTS.deleteLabel(entry.name)}
              question={entry.is_dir ? ENTRY_TEXTS.deleteFolder(entry.name) : ENTRY_TEXTS.deleteFile(entry.name)}
              team
              onConfirm={() => explorer.remove(entry.path)}
            >
              <DeleteIcon />
            </ConfirmButton>
          </span>
        </>
      )}
    </div>
  );
}
