// A note exported as PDF, HTML or plain text. The file is made only after the
// user chose where it goes, and written by the native side alone.
import { exportPdfNative, exportWriteFile } from "../../../foundation/native";
import { splitFrontMatter } from "../../files/note/frontMatter";
import { EXPORT_TEXTS as T } from "../exportTexts";
import { exportTo, HTML_FORMAT, PDF_FORMAT, TXT_FORMAT, type ExportFormat, type ExportOutcome } from "../exportTo";
import { formulaStyle } from "./formulaStyle";
import { noteDocument, noteExportName } from "./noteDocument";
import { inlineNoteImages } from "./noteImages";
import { noteText } from "./noteText";
import { dropWindowOnlyParts, markupOf, renderNote } from "./renderedNote";

export type NoteExportKind = "pdf" | "html" | "txt";

export interface NoteToExport {
  /** The note's workspace path: its name and the folder its pictures are named from. */
  path: string;
  /** The note's text; its front matter, which no view shows, is left out. */
  markdown: string;
  space?: string | null;
}

const renderedBody = (note: NoteToExport) => renderNote(splitFrontMatter(note.markdown).body);

/** The note as one self-contained HTML file. */
export async function noteHtml(note: NoteToExport): Promise<string> {
  const rendered = await renderedBody(note);
  dropWindowOnlyParts(rendered);
  const [style] = await Promise.all([formulaStyle(), inlineNoteImages(rendered, note.path, note.space)]);
  return noteDocument(noteExportName(note.path), markupOf(rendered), style);
}

/** The note's text content. */
export async function notePlainText(note: NoteToExport): Promise<string> {
  return noteText(await renderedBody(note));
}

const FORMATS: Record<NoteExportKind, ExportFormat> = { pdf: PDF_FORMAT, html: HTML_FORMAT, txt: TXT_FORMAT };

const WRITERS: Record<NoteExportKind, (note: NoteToExport, path: string) => Promise<unknown>> = {
  pdf: async (note, path) => exportPdfNative(await noteHtml(note), path),
  html: async (note, path) => exportWriteFile(path, await noteHtml(note)),
  txt: async (note, path) => exportWriteFile(path, await notePlainText(note)),
};

/** Asks where, makes the file and has it written; the toast tells how it went. */
export function exportNote(kind: NoteExportKind, note: NoteToExport): Promise<ExportOutcome> {
  return exportTo(
    noteExportName(note.path),
    FORMATS[kind],
    (path) => WRITERS[kind](note, path),
    T.exportedAs(FORMATS[kind].filter.name),
  );
}
