// The exports of notes and pages, mounted in the workspace file views.
import "./exports.css";

export { NoteExportMenu, type NoteExportMenuProps } from "./note/NoteExportMenu";
export { exportNote, noteHtml, notePlainText, type NoteExportKind, type NoteToExport } from "./note/exportNote";
export { PageExportButtons, type PageExportButtonsProps } from "./page/PageExportButtons";
export { exportPagePdf, savePageCopy, selfContainedForMaths, type PageToExport } from "./page/exportPage";
