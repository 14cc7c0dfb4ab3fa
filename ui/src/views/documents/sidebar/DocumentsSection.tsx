// The sidebar's Documents section: the space's latest documents under their
// machines, filtered as typed (300 ms after the last key), read again every
// 10 s; each row shows how its reading stands and opens the document.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useExtractionVersion } from "../../../knowledge/reading/pipeline/extractionHooks";
import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import { countOpenQuestions } from "../../../knowledge/reading/pipeline/readingState";
import { registeredMachines } from "../../../knowledge/machines";
import { ConfirmButton } from "../../common/ConfirmButton";
import { listSpaceDocuments, type DocumentRecord } from "../shared/documentReads";
import { openDocumentTab, openUploadTab } from "../shared/documentTabs";
import { formatListDate } from "../../../foundation/data";
import { documentKeys } from "../shared/queries";
import { DOCUMENT_TEXTS, DOCUMENTS_TEXTS } from "../shared/texts";
import { useDebouncedValue } from "../shared/useDebouncedValue";
import { useDocumentDelete } from "../shared/useDocumentDelete";
import { documentDot, groupDocuments, type DocumentDot } from "./documentGroups";
import { FileIcon, PlusIcon } from "./sidebarIcons";

export const DOCUMENTS_REFRESH_MS = 10_000;
const PLACEHOLDER_ROWS = 5;

const DOT_TIPS: Record<Exclude<DocumentDot, null>, string> = {
  reading: DOCUMENTS_TEXTS.readingNow,
  failed: DOCUMENTS_TEXTS.readingFailed,
  paused: DOCUMENTS_TEXTS.readingPaused,
};

function DocumentRow({ doc }: { doc: DocumentRecord }) {
  useExtractionVersion();
  const deletion = useDocumentDelete();
  const dot = documentDot(doc.status, extractionManager.isRunning(doc.id));
  const open = countOpenQuestions(doc.structureMap?.clarify_questions);
  return (
    <li className="document-row">
      <button type="button" className="document-row-open" onClick={() => openDocumentTab(doc.id, doc.name)}>
        {dot ? (
          <span className={`state-dot ${dot}`} title={DOT_TIPS[dot]} aria-label={DOT_TIPS[dot]} />
        ) : (
          <span className="document-row-icon">
            <FileIcon />
          </span>
        )}
        <span className="document-row-text">
          <span className="document-row-name" title={doc.name}>
            {doc.name}
          </span>
          <span className="document-row-meta">
            <span className="document-row-date">{formatListDate(doc.createdAt)}</span>
            {open > 0 && (
              <span className="count-chip" title={DOCUMENTS_TEXTS.openTip}>
                {DOCUMENTS_TEXTS.open(open)}
              </span>
            )}
          </span>
        </span>
      </button>
      <ConfirmButton className="row-action" question={DOCUMENT_TEXTS.deleteQuestion(doc.name)} team onConfirm={() => deletion.remove(doc.id)} title={DOCUMENTS_TEXTS.delete}>
        {DOCUMENTS_TEXTS.delete}
      </ConfirmButton>
    </li>
  );
}

export function DocumentsSection() {
  const space = useSpaceStore((s) => s.orgId);
  const [typed, setTyped] = useState("");
  const filter = useDebouncedValue(typed);
  const list = useQuery({
    queryKey: documentKeys.list(space),
    queryFn: async () => {
      const [documents, machines] = await Promise.all([listSpaceDocuments(space), registeredMachines(space)]);
      return { documents, machines };
    },
    enabled: space !== "",
    refetchInterval: DOCUMENTS_REFRESH_MS,
  });
  const groups = list.data ? groupDocuments(list.data.documents, list.data.machines, filter) : [];
  return (
    <div className="sidebar-documents">
      <div className="sidebar-toolbar">
        <input
          className="doc-field sidebar-filter"
          type="search"
          placeholder={DOCUMENTS_TEXTS.filter}
          aria-label={DOCUMENTS_TEXTS.filter}
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
        />
        <button type="button" className="doc-icon-button bordered" title={DOCUMENTS_TEXTS.upload} aria-label={DOCUMENTS_TEXTS.upload} onClick={openUploadTab}>
          <PlusIcon />
        </button>
      </div>
      {list.isPending ? (
        <ul className="placeholder-rows" aria-busy="true">
          {Array.from({ length: PLACEHOLDER_ROWS }, (_, i) => (
            <li key={i} className="placeholder-bar" />
          ))}
        </ul>
      ) : list.isError && !list.data ? (
        <p className="sidebar-note failed">{DOCUMENTS_TEXTS.failed(errorText(list.error))}</p>
      ) : groups.length === 0 ? (
        filter.trim() ? (
          <p className="sidebar-note">{DOCUMENTS_TEXTS.noMatch(filter.trim())}</p>
        ) : (
          <div className="sidebar-empty">
            <p>{DOCUMENTS_TEXTS.none}</p>
            <p className="muted">{DOCUMENTS_TEXTS.noneHint}</p>
          </div>
        )
      ) : (
        groups.map((g) => (
          <section key={g.key || "unassigned"} className="document-group" aria-label={g.title}>
            <h3 className="sidebar-group-heading" title={g.title}>
              <span className="sidebar-group-title">{g.title}</span>
              <span className="sidebar-group-count">{g.documents.length}</span>
            </h3>
            <ul className="document-rows">
              {g.documents.map((d) => (
                <DocumentRow key={d.id} doc={d} />
              ))}
            </ul>
          </section>
        ))
      )}
    </div>
  );
}
