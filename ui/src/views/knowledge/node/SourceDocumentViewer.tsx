// The document a node was read from, folded to one line until asked for: a
// PDF through the documents' page viewer at the node's page, a note's text
// rendered with its pictures, any other file in a frame that runs no script.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";

import { convertFileSrc, errorText, readTextFile } from "../../../foundation/native";
import { MarkdownContent } from "../../../markdown";
import { resolveNoteImageRefs } from "../../../knowledge/noteImages";
import { isNoteDocument, isPdfDocument } from "../../documents/document/documentKinds";
import { PageViewer } from "../../documents/document/PageViewer";
import type { DocumentRecord } from "../../documents/shared/documentReads";
import { useDocumentRecord } from "../../documents/shared/queries";
import { NODE_TEXTS as T } from "./nodeTexts";

export interface SourceDocumentViewerProps {
  documentId: string;
  section: string | null;
  page: number | null;
}

function NoteDocument({ doc }: { doc: DocumentRecord }) {
  const text = useQuery({
    queryKey: ["kb-documents", "source-text", doc.id, doc.filePath],
    queryFn: async () => resolveNoteImageRefs(await readTextFile(doc.filePath)),
    retry: false,
  });
  if (text.isPending) return <p className="muted">{T.loadingDocument}</p>;
  if (text.isError) return <p className="node-error">{errorText(text.error)}</p>;
  return <MarkdownContent className="node-source-note" content={text.data} />;
}

function StoredFile({ doc, page }: { doc: DocumentRecord; page: number | null }) {
  const address = `${convertFileSrc(doc.filePath)}${page !== null ? `#page=${page}` : ""}`;
  // A stored file is outside input: its frame may show it but never run its scripts.
  return <iframe className="node-source-frame" title={T.documentFrame(doc.name)} src={address} sandbox="" />;
}

function ShownDocument({ doc, page }: { doc: DocumentRecord; page: number | null }) {
  if (isPdfDocument(doc)) return <PageViewer filePath={doc.filePath} pageCount={doc.pageCount} startPage={page ?? undefined} />;
  if (isNoteDocument(doc)) return <NoteDocument doc={doc} />;
  return <StoredFile doc={doc} page={page} />;
}

export function SourceDocumentViewer({ documentId, section, page }: SourceDocumentViewerProps) {
  const [open, setOpen] = useState(false);
  const record = useDocumentRecord(documentId, false);
  const doc = record.data ?? null;
  if (record.isError) return <p className="node-error">{errorText(record.error)}</p>;
  if (!doc) return null;
  return (
    <section className="node-source">
      <button type="button" className="node-source-line" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="node-fold" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
        {T.documentLine(doc.name, section, page)}
      </button>
      {open && (
        <div className="node-source-body">
          <ShownDocument doc={doc} page={page} />
        </div>
      )}
    </section>
  );
}
