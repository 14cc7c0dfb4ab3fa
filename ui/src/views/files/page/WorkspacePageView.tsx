// The view of a workspace file that is not a note: HTML pages live in an
// isolated frame (or as their source), PDFs as page pictures, pictures, CSV
// tables and text; HTML and text sources are edited with a guard against
// changes made elsewhere (also when the tab closes with edits, which are saved
// then); anything else goes to the system's application.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { toast } from "sonner";

import { workspaceKeys } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import type { TabViewProps } from "../../../foundation/shell/frame/tabViews";
import { takeEditorFocus } from "../../../foundation/stores/editorFocus";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { registerTabSaver, type TabSaveOutcome } from "../../../foundation/stores/tabSaving";
import { useTabStore } from "../../../foundation/stores/tabStore";
import {
  parentFolder,
  workspaceAbsolutePath,
  wsList,
  wsRead,
  wsReadBinary,
  wsWrite,
  type WorkspaceBytes,
} from "../../../foundation/workspace";
import { PageViewer } from "../../documents/document/PageViewer";
import { PageExportButtons } from "../../exports";
import { HtmlPreview } from "../preview/HtmlPreview";
import { ConflictBanner } from "./ConflictBanner";
import { CsvTable } from "./CsvTable";
import { ImageFile } from "./ImageFile";
import { openInApp } from "./openInApp";
import { OtherFile } from "./OtherFile";
import { PageHeader } from "./PageHeader";
import { isEditableKind, pageKindOf, type PageKind } from "./pageKind";
import { PAGE_TEXTS as T } from "./pageTexts";
import { usePageEditing } from "./usePageEditing";
import "./pageView.css";

export type ViewMode = "preview" | "code";

const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/** The effective mode: code for text files, and for an empty page not being edited. */
export function effectiveMode(kind: PageKind, viewMode: ViewMode, text: string, editing: boolean): ViewMode {
  if (kind === "text") return "code";
  if (kind === "html" && text === "" && !editing) return "code";
  return viewMode;
}

function useAbsolutePath(space: string, path: string, enabled: boolean) {
  return useQuery({
    queryKey: [...workspaceKeys.all, "absolute", space, path],
    queryFn: () => workspaceAbsolutePath(space, path),
    staleTime: Infinity,
    enabled,
  });
}

/** The file's bytes, under the workspace client's key for them; never for a PDF. */
function useFileBytes(space: string, path: string, enabled: boolean) {
  return useQuery({ queryKey: workspaceKeys.binary(space, path), queryFn: () => wsReadBinary(path, undefined, space), enabled });
}

/** A PDF's size comes from its folder's listing, since its bytes are never read here. */
function useListedSize(space: string, path: string, enabled: boolean): number | null {
  const folder = parentFolder(path);
  const listing = useQuery({ queryKey: workspaceKeys.list(space, folder), queryFn: () => wsList(folder, space), enabled });
  return listing.data?.entries.find((e) => e.path === path.replace(/^\/+/, ""))?.size ?? null;
}

export function WorkspacePageView({ tab }: TabViewProps) {
  const path = tab.entityId ?? "";
  const kind = pageKindOf(path);
  const isPdf = kind === "pdf";
  const space = useSpaceStore((s) => s.orgId) ?? "";
  const client = useQueryClient();

  const bytes = useFileBytes(space, path, !isPdf);
  const absolute = useAbsolutePath(space, path, isPdf);
  const listedSize = useListedSize(space, path, isPdf);

  const fileText = useMemo(() => (!isPdf && bytes.data && isEditableKind(kind) ? decoder.decode(bytes.data.data) : ""), [bytes.data, isPdf, kind]);
  const csvText = useMemo(() => (kind === "csv" && bytes.data ? decoder.decode(bytes.data.data) : ""), [bytes.data, kind]);
  const editing = usePageEditing(fileText);
  const [viewMode, setViewMode] = useState<ViewMode>("preview");
  const [saving, setSaving] = useState(false);
  const mode = effectiveMode(kind, viewMode, fileText, editing.editing);

  // Unsaved edits mark the tab, and keep it from being replaced as a preview tab.
  useEffect(() => {
    useTabStore.getState().setDirty(tab.id, editing.changed);
    if (editing.changed) useTabStore.getState().pinTab(tab.id);
  }, [tab.id, editing.changed]);

  const open = () => openInApp(space, path).catch((e: unknown) => toast.error(T.openFailed(errorText(e))));

  const writeBuffer = async (): Promise<TabSaveOutcome> => {
    const text = editing.text;
    setSaving(true);
    try {
      await wsWrite(path, text, "user", space);
      const written = new TextEncoder().encode(text);
      client.setQueryData<WorkspaceBytes>(workspaceKeys.binary(space, path), (old) => (old ? { ...old, data: written, size: written.length } : old));
      editing.saved(text);
      toast.success(T.saved);
      void client.invalidateQueries({ queryKey: [...workspaceKeys.all, "binary"] });
      void client.invalidateQueries({ queryKey: workspaceKeys.file(space, path) });
      void client.invalidateQueries({ queryKey: workspaceKeys.list(space, parentFolder(path)) });
      return "saved";
    } catch (e) {
      toast.error(T.saveFailed(errorText(e)));
      return "failed";
    } finally {
      setSaving(false);
    }
  };

  const save = async () => {
    if (!editing.changed || editing.conflict || saving) return;
    await writeBuffer();
  };

  // Closing the tab saves the edits, unless the file changed elsewhere since editing began.
  const closeSave = useRef<() => Promise<TabSaveOutcome>>(async () => "saved");
  closeSave.current = async () => {
    if (!editing.changed) return "saved";
    if (editing.conflict) return "changed-elsewhere";
    try {
      if ((await wsRead(path, space)).content !== editing.base) return "changed-elsewhere";
    } catch {
      return "failed";
    }
    return writeBuffer();
  };
  useEffect(() => registerTabSaver(tab.id, () => closeSave.current()), [tab.id]);

  // A file just made opens with the caret in its text.
  const [focusOnShow] = useState(() => takeEditorFocus(tab.id));

  const showCode = () => {
    editing.start();
    setViewMode("code");
  };

  const size = isPdf ? listedSize : (bytes.data?.size ?? null);
  // The page exports sit beside Preview / Code and export `editing.text`: the
  // buffer while editing, else the file's text, so they wait for the file to
  // be read rather than export an empty page.
  const actions = (
    <>
      {editing.changed && (
        <button
          className="page-button primary"
          disabled={editing.conflict || saving}
          title={editing.conflict ? T.resolveFirst : undefined}
          onClick={() => void save()}
        >
          {saving ? T.saving : T.save}
        </button>
      )}
      {kind === "html" && (
        <span className="page-modes" role="group" aria-label={T.viewMode}>
          <button className={mode === "preview" ? "active" : ""} aria-pressed={mode === "preview"} onClick={() => setViewMode("preview")}>
            {T.preview}
          </button>
          <button className={mode === "code" ? "active" : ""} aria-pressed={mode === "code"} onClick={showCode}>
            {T.code}
          </button>
        </span>
      )}
      {kind === "html" && bytes.data && <PageExportButtons className="page-button" path={path} text={editing.text} />}
      <button className="page-button" onClick={() => void open()}>
        {T.openInApp}
      </button>
    </>
  );

  let body: ReactNode;
  if (!isPdf && bytes.isPending) body = <p className="page-view-note muted">{T.loading}</p>;
  else if (!isPdf && bytes.isError) body = <p className="page-view-note failed">{T.failedToLoad(errorText(bytes.error))}</p>;
  else if (isPdf) {
    body = absolute.data ? (
      <PageViewer filePath={absolute.data} pageCount={0} fill />
    ) : absolute.isError ? (
      <p className="page-view-note failed">{T.failedToLoad(errorText(absolute.error))}</p>
    ) : (
      <p className="page-view-note muted">{T.loading}</p>
    );
  } else if (kind === "image") body = <ImageFile data={bytes.data!.data} mimeType={bytes.data!.mime_type} name={nameOf(path)} />;
  else if (kind === "csv") body = <CsvTable text={csvText} />;
  else if (isEditableKind(kind) && mode === "code")
    body = (
      <textarea
        className="page-source"
        aria-label={kind === "html" ? T.htmlSource : T.fileContents}
        spellCheck={false}
        value={editing.text}
        autoFocus={focusOnShow}
        onChange={(e) => {
          // An empty page shows its source; typing into it keeps it there.
          setViewMode("code");
          editing.change(e.target.value);
        }}
      />
    );
  else if (kind === "html") body = <HtmlPreview path={path} text={editing.text} />;
  else
    body = <OtherFile kind={kind} name={nameOf(path)} size={bytes.data!.size} mimeType={bytes.data!.mime_type} onOpen={() => void open()} />;

  return (
    <div className="page-view">
      <PageHeader kind={kind} path={path} size={size}>
        {actions}
      </PageHeader>
      {editing.conflict && <ConflictBanner onLoad={editing.loadNewVersion} onKeep={editing.keepMyEdits} />}
      <div className={`page-body page-body-${kind}`}>{body}</div>
    </div>
  );
}
