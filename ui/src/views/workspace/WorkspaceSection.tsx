// The sidebar's Workspace section: the header with its four buttons, the
// search over file names, the strip of documents not yet in the knowledge
// base, and the tree; the markdown check opens over it.
import { useCallback, useRef, useState, type ChangeEvent, type ReactNode } from "react";

import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useDebouncedValue } from "../documents/shared/useDebouncedValue";
import { ExplorerProvider, useExplorer } from "./explorerContext";
import { MarkdownRepairDialog } from "./MarkdownRepairDialog";
import { NotInKnowledgeStrip } from "./NotInKnowledgeStrip";
import { SearchResults } from "./SearchResults";
import { WorkspaceTree } from "./WorkspaceTree";
import { CheckMarkdownIcon, ClearIcon, NewFileIcon, NewFolderIcon, SearchIcon, UploadIcon } from "./workspaceIcons";
import { SECTION_TEXTS } from "./workspaceTexts";
import "./workspace.css";

export const SEARCH_DELAY_MS = 250;

function Header({ onCheck }: { onCheck: () => void }) {
  const explorer = useExplorer();
  const picker = useRef<HTMLInputElement>(null);
  const onPicked = (e: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(e.target.files ?? []);
    // The same files can be chosen again.
    e.target.value = "";
    if (files.length > 0) void explorer.upload(files, "");
  };
  const headerButton = (texts: { title: string; label: string }, icon: ReactNode, onClick: () => void) => (
    <button type="button" className="ws-header-button" title={texts.title} aria-label={texts.label} onClick={onClick}>
      {icon}
    </button>
  );
  return (
    <header className="ws-header">
      <h2 className="panel-heading">{SECTION_TEXTS.heading}</h2>
      <div className="ws-header-buttons">
        {headerButton(SECTION_TEXTS.newFile, <NewFileIcon />, () => explorer.openField({ kind: "new-file", folder: "" }))}
        {headerButton(SECTION_TEXTS.newFolder, <NewFolderIcon />, () => explorer.openField({ kind: "new-folder", folder: "" }))}
        {headerButton(SECTION_TEXTS.upload, <UploadIcon />, () => picker.current?.click())}
        {headerButton(SECTION_TEXTS.check, <CheckMarkdownIcon />, onCheck)}
      </div>
      <input ref={picker} type="file" multiple hidden aria-label={SECTION_TEXTS.upload.label} onChange={onPicked} />
    </header>
  );
}

function SearchField({ typed, onType }: { typed: string; onType: (text: string) => void }) {
  return (
    <div className="ws-search">
      <SearchIcon />
      <input
        className="ws-search-field"
        type="text"
        placeholder={SECTION_TEXTS.search.placeholder}
        aria-label={SECTION_TEXTS.search.label}
        value={typed}
        spellCheck={false}
        onChange={(e) => onType(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape" && typed !== "") {
            e.preventDefault();
            onType("");
          }
        }}
      />
      {typed !== "" && (
        <button type="button" className="ws-search-clear" title={SECTION_TEXTS.search.clear} aria-label={SECTION_TEXTS.search.clear} onClick={() => onType("")}>
          <ClearIcon />
        </button>
      )}
    </div>
  );
}

function SectionBody() {
  const explorer = useExplorer();
  const [typed, setTyped] = useState("");
  const [checking, setChecking] = useState(false);
  const settled = useDebouncedValue(typed.trim(), SEARCH_DELAY_MS);
  // Cleared, the tree is back at once; typed, the results follow the last settled text.
  const query = typed.trim() === "" ? "" : settled;
  const closeCheck = useCallback(() => setChecking(false), []);
  return (
    <div className="ws-section">
      <Header onCheck={() => setChecking(true)} />
      <SearchField typed={typed} onType={setTyped} />
      <NotInKnowledgeStrip space={explorer.space} />
      {query !== "" ? <SearchResults query={query} space={explorer.space} onReveal={() => setTyped("")} /> : <WorkspaceTree />}
      {checking && <MarkdownRepairDialog space={explorer.space} onClose={closeCheck} />}
    </div>
  );
}

export function WorkspaceSection() {
  const space = useSpaceStore((s) => s.orgId);
  // A space of its own starts with no name field open and no search.
  return (
    <ExplorerProvider key={space}>
      <SectionBody />
    </ExplorerProvider>
  );
}
