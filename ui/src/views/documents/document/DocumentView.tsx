// A document's tab: its header and file facts, its reading as it happens, the
// file itself (PDF pages or a note's text), its questions and what was read
// from it. The row, the job and the knowledge follow the reading live.
import { useState } from "react";
import { errorText, fileOpenNative } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import type { Tab } from "../../../foundation/stores/tabStore";
import { useLiveExtraction } from "../../../knowledge/reading/pipeline/extractionHooks";
import { ConfirmButton } from "../../common/ConfirmButton";
import { readingStatus } from "../reading/readingStatus";
import { DocumentLoading } from "./DocumentLoading";
import { isNoteDocument, isPdfDocument } from "./documentKinds";
import { ReadingStatusCard } from "../reading/ReadingStatusCard";
import { inThisSpace, type DocumentRecord } from "../shared/documentReads";
import { jobIsActive, useDocumentNodes, useDocumentRecord, useLatestJob } from "../shared/queries";
import { DOCUMENT_TEXTS } from "../shared/texts";
import { useDocumentDelete } from "../shared/useDocumentDelete";
import { ClarifyQuestions } from "./ClarifyQuestions";
import { DocumentKnowledgeList } from "./DocumentKnowledgeList";
import { NoteView } from "./NoteView";
import { PageViewer } from "./PageViewer";


/** The page the tab asks for: its own, else the first page of the section it names. */
function askedPage(tab: Tab, doc: DocumentRecord): number | undefined {
  const page = tab.metadata?.scrollToPage;
  if (typeof page === "number" && page > 0) return page;
  const section = tab.metadata?.highlightSection;
  return section ? doc.structureMap?.sections.find((s) => s.title === section)?.page_start : undefined;
}

function Missing({ text }: { text: string }) {
  return (
    <div className="document-view">
      <h2 className="document-title">{DOCUMENT_TEXTS.fallbackTitle}</h2>
      <p className="muted">{text}</p>
    </div>
  );
}

function DocumentBody({ tab, doc }: { tab: Tab; doc: DocumentRecord }) {
  const live = useLiveExtraction(doc.id);
  const job = useLatestJob(doc.id, live?.status === "running").data ?? null;
  const status = readingStatus({ doc, live, job });
  const resting = !status.running && !status.waiting;
  const nodes = useDocumentNodes(doc.id, resting);
  const deletion = useDocumentDelete();
  const page = askedPage(tab, doc);
  const pdf = isPdfDocument(doc);
  const note = isNoteDocument(doc);
  const [preview, setPreview] = useState(pdf && page !== undefined);
  const [noteShown, setNoteShown] = useState(false);
  const asked = tab.metadata?.highlightSection || (tab.metadata?.scrollToPage ? DOCUMENT_TEXTS.page(tab.metadata.scrollToPage) : "");

  const openNative = () => void fileOpenNative(doc.filePath).catch((e: unknown) => console.warn("[documents] the file could not be opened", e));

  return (
    <div className="document-view">
      <header className="document-header">
        <h2 className="document-title view-title" title={doc.name}>
          {doc.name}
        </h2>
        <p className="document-subtitle">{DOCUMENT_TEXTS.subtitle(doc.status, doc.documentType || doc.mimeType)}</p>
        <p className="document-facts">
          <span>{DOCUMENT_TEXTS.size(doc.fileSize)}</span>
          {doc.confidence !== null && <span>{DOCUMENT_TEXTS.confidence(doc.confidence)}</span>}
          <span className="document-file" title={doc.filePath}>
            {doc.filename}
          </span>
        </p>
      </header>
      <ReadingStatusCard doc={doc} live={live} job={job} />
      <div className="document-actions">
        {pdf && (
          <button type="button" className="button" aria-pressed={preview} onClick={() => setPreview(!preview)}>
            {preview ? DOCUMENT_TEXTS.hidePreview : DOCUMENT_TEXTS.preview}
          </button>
        )}
        {note && (
          <button type="button" className="button" aria-pressed={noteShown} onClick={() => setNoteShown(!noteShown)}>
            {noteShown ? DOCUMENT_TEXTS.hideNote : DOCUMENT_TEXTS.viewNote}
          </button>
        )}
        <button type="button" className="button" onClick={openNative}>
          {DOCUMENT_TEXTS.openNative}
        </button>
        <ConfirmButton className="button danger-outline" question={DOCUMENT_TEXTS.deleteQuestion(doc.name)} team onConfirm={() => deletion.remove(doc.id)} disabled={deletion.pending}>
          {DOCUMENT_TEXTS.delete}
        </ConfirmButton>
      </div>
      {pdf && preview && <PageViewer filePath={doc.filePath} pageCount={doc.pageCount} startPage={page} />}
      {note && noteShown && <NoteView documentId={doc.id} filePath={doc.filePath} />}
      {!status.running && <ClarifyQuestions key={doc.id} doc={doc} scopeOnly={status.waiting} />}
      {asked && <p className="document-viewing">{DOCUMENT_TEXTS.viewing(asked)}</p>}
      {resting && !status.setup && <DocumentKnowledgeList nodes={nodes.data ?? []} />}
    </div>
  );
}

export function DocumentView({ tab }: { tab: Tab }) {
  const id = tab.entityId ?? "";
  const space = useSpaceStore((s) => s.orgId);
  const live = useLiveExtraction(id);
  const job = useLatestJob(id, live?.status === "running");
  const row = useDocumentRecord(id, live?.status === "running" || jobIsActive(job.data));
  if (row.isPending) return <DocumentLoading />;
  if (row.isError) return <Missing text={errorText(row.error)} />;
  const doc = row.data;
  if (!doc) return <Missing text={DOCUMENT_TEXTS.notFound} />;
  if (!inThisSpace(doc, space)) return <Missing text={DOCUMENT_TEXTS.otherSpace} />;
  return <DocumentBody tab={tab} doc={doc} />;
}
