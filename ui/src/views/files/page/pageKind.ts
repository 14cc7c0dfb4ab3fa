// What a workspace file is to the page view, by its extension.
import { fileKindOf } from "../../../explorer/entries";

export type PageKind = "image" | "pdf" | "html" | "csv" | "text" | "spreadsheet" | "presentation" | "document" | "other";

const BY_EXTENSION: Readonly<Record<string, PageKind>> = {
  png: "image",
  jpg: "image",
  jpeg: "image",
  gif: "image",
  webp: "image",
  svg: "image",
  bmp: "image",
  pdf: "pdf",
  html: "html",
  htm: "html",
  csv: "csv",
  xlsx: "spreadsheet",
  xls: "spreadsheet",
  pptx: "presentation",
  ppt: "presentation",
  docx: "document",
  doc: "document",
};

export function pageKindOf(path: string): PageKind {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  const known = dot < 0 ? undefined : BY_EXTENSION[name.slice(dot + 1).toLowerCase()];
  if (known) return known;
  // The explorer's plain-text extensions (csv among them, taken above).
  return fileKindOf(name) === "text" ? "text" : "other";
}

/** Kinds whose source the view edits. */
export const isEditableKind = (kind: PageKind): boolean => kind === "html" || kind === "text";
