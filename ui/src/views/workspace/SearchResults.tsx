// The workspace's files and folders whose names hold the query (hidden ones
// left out), one row each with its name and, below, its path. A file opens its
// tab; a folder is shown open in the tree.
import { Virtuoso } from "react-virtuoso";

import { failureMessage } from "../../foundation/data";
import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import { parentFolder, useWorkspaceSearch, type WorkspaceEntry } from "../../foundation/workspace";
import { isHiddenPath } from "../../explorer/entries";
import { openWorkspaceTab } from "../../markdown/links/openWorkspaceTab";
import { PlaceholderBars } from "./PlaceholderBars";
import { FileIcon, FolderIcon } from "./workspaceIcons";
import { SECTION_TEXTS } from "./workspaceTexts";

export const RESULT_HEIGHT = 40;

/** Opens the folder and every folder above it. */
function revealFolder(path: string): void {
  const { setExpanded } = useWorkspaceTreeStore.getState();
  for (let folder = path; folder !== ""; folder = parentFolder(folder)) setExpanded(folder, true);
}

function ResultRow({ entry, onReveal }: { entry: WorkspaceEntry; onReveal: () => void }) {
  const open = () => {
    if (!entry.is_dir) return openWorkspaceTab(entry.path);
    revealFolder(entry.path);
    onReveal();
  };
  return (
    <button type="button" className="ws-result" onClick={open}>
      <span className="ws-row-icon">{entry.is_dir ? <FolderIcon open={false} /> : <FileIcon />}</span>
      <span className="ws-result-text">
        <span className="ws-result-name">{entry.name}</span>
        <span className="ws-result-path">{entry.path}</span>
      </span>
    </button>
  );
}

export function SearchResults({ query, space, onReveal }: { query: string; space: string; onReveal: () => void }) {
  const search = useWorkspaceSearch(query, space);
  if (search.isPending) return <PlaceholderBars />;
  if (search.isError && !search.data) return <p className="ws-note failed">{SECTION_TEXTS.searchFailed(failureMessage(search.error))}</p>;
  const visible = search.data.filter((entry) => !isHiddenPath(entry.path));
  if (visible.length === 0) return <p className="ws-note">{SECTION_TEXTS.noResults(query)}</p>;
  return (
    <div className="ws-results">
      <p className="ws-result-count" aria-live="polite">
        {SECTION_TEXTS.results(visible.length)}
      </p>
      <Virtuoso
        className="ws-rows"
        style={{ height: "100%" }}
        data={visible}
        fixedItemHeight={RESULT_HEIGHT}
        computeItemKey={(_, entry) => entry.path}
        itemContent={(_, entry) => <ResultRow entry={entry} onReveal={onReveal} />}
      />
    </div>
  );
}
