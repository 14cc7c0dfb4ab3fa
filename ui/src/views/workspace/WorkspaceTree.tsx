// The tree without a search: the open folders flattened into one list of
// rows of one height, of which the list virtualiser puts only the visible
// ones into the page, so a folder of many thousands of entries opens and
// scrolls at once. Drops on the list outside any entry go to the top folder.
import { useQueries, type QueryObserverResult } from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { Virtuoso } from "react-virtuoso";

import { failureMessage, workspaceKeys } from "../../foundation/data";
import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import { useWorkspaceListing, wsList, type WorkspaceListing } from "../../foundation/workspace";
import { useExplorer } from "./explorerContext";
import { NameField } from "./NameField";
import { PlaceholderBars } from "./PlaceholderBars";
import { shownFolders, treeRows, type FolderListing, type TreeRow } from "./treeRows";
import { useDropTarget } from "./useDropTarget";
import { rowIndent, WorkspaceTreeEntry } from "./WorkspaceTreeEntry";
import { ENTRY_TEXTS, SECTION_TEXTS } from "./workspaceTexts";

export const ROW_HEIGHT = 26;

function NewEntryField({ row }: { row: Extract<TreeRow, { kind: "field" }> }) {
  const explorer = useExplorer();
  const { folder, kind } = row.field;
  const atTop = folder === "";
  const hint = kind === "new-folder" ? ENTRY_TEXTS.folderHint : atTop ? SECTION_TEXTS.newFile.hint : ENTRY_TEXTS.fileHint;
  return (
    <div className="ws-row ws-row-field" style={rowIndent(row.depth)}>
      <NameField
        hint={hint}
        label={kind === "new-folder" ? SECTION_TEXTS.newFolder.label : SECTION_TEXTS.newFile.label}
        onSubmit={(text) => {
          explorer.closeField();
          void (kind === "new-folder" ? explorer.createFolder(folder, text) : explorer.createFile(folder, text));
        }}
        onCancel={explorer.closeField}
      />
    </div>
  );
}

function TreeRowView({ row }: { row: TreeRow }) {
  switch (row.kind) {
    case "entry":
      return <WorkspaceTreeEntry entry={row.entry} depth={row.depth} />;
    case "field":
      return <NewEntryField row={row} />;
    case "loading":
      return (
        <div className="ws-row ws-row-note" style={rowIndent(row.depth + 1)} aria-label={SECTION_TEXTS.loading}>
          <span className="ws-placeholder-bar inline" />
        </div>
      );
    case "empty":
      return (
        <div className="ws-row ws-row-note" style={rowIndent(row.depth + 1)}>
          {SECTION_TEXTS.empty}
        </div>
      );
    case "failed":
      return (
        <div className="ws-row ws-row-note failed" style={rowIndent(row.depth + 1)} title={row.message}>
          {SECTION_TEXTS.folderFailed(row.message)}
        </div>
      );
  }
}

function useOpenFolderListings(space: string): Map<string, FolderListing> {
  const expanded = useWorkspaceTreeStore((s) => s.expandedPaths);
  const folders = useMemo(() => shownFolders(expanded), [expanded]);
  // A stable combination, so the map (and the rows made from it) change only when a listing does.
  const combine = useCallback(
    (results: QueryObserverResult<WorkspaceListing>[]) =>
      new Map(results.map((r, i) => [folders[i], { data: r.data, error: r.data ? undefined : (r.error ?? undefined) }])),
    [folders],
  );
  return useQueries({
    queries: folders.map((folder) => ({ queryKey: workspaceKeys.list(space, folder), queryFn: () => wsList(folder, space) })),
    combine,
  });
}

export function WorkspaceTree() {
  const explorer = useExplorer();
  const top = useWorkspaceListing("", explorer.space);
  const listings = useOpenFolderListings(explorer.space);
  const expanded = useWorkspaceTreeStore((s) => s.expandedPaths);
  const drop = useDropTarget("");
  const rows = useMemo(
    () => treeRows({ top: top.data?.entries ?? [], listings, expanded, field: explorer.field }),
    [top.data, listings, expanded, explorer.field],
  );

  let body;
  if (top.isPending && explorer.field === null) body = <PlaceholderBars />;
  else if (top.isError && !top.data)
    body = (
      <div className="ws-note failed" role="alert">
        <p>{SECTION_TEXTS.listFailed(failureMessage(top.error))}</p>
        <button type="button" className="ws-text-button" onClick={() => void top.refetch()}>
          {SECTION_TEXTS.retry}
        </button>
      </div>
    );
  else if (rows.length === 0)
    body = (
      <div className="ws-empty">
        <p>{SECTION_TEXTS.noFiles}</p>
        <p className="muted">{SECTION_TEXTS.noFilesHint}</p>
      </div>
    );
  else
    body = (
      <Virtuoso
        className="ws-rows"
        style={{ height: "100%" }}
        data={rows}
        fixedItemHeight={ROW_HEIGHT}
        computeItemKey={(_, row) => row.key}
        itemContent={(_, row) => <TreeRowView row={row} />}
        increaseViewportBy={ROW_HEIGHT * 8}
      />
    );
  return (
    <div className={drop.over ? "ws-list drop-over" : "ws-list"} {...drop.handlers}>
      {body}
    </div>
  );
}
