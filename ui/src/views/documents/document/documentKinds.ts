// Which view draws a document: its pages (a PDF) or its text (a note).
import type { DocumentRecord } from "../shared/documentReads";

export const isPdfDocument = (d: Pick<DocumentRecord, "mimeType" | "name">): boolean => d.mimeType === "application/pdf" || /\.pdf$/i.test(d.name);
export const isNoteDocument = (d: Pick<DocumentRecord, "mimeType" | "name" | "docKind">): boolean =>
  d.mimeType === "text/markdown" || /\.(md|markdown)$/i.test(d.name) || d.docKind === "note";
