// The exported note as one HTML file: nothing outside it is needed to show it.
import { PRINT_STYLE } from "./printStyle";

const escapeText = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** The note's file name without its extension, or "document". */
export function noteExportName(path: string): string {
  const file = path.slice(path.lastIndexOf("/") + 1);
  const dot = file.lastIndexOf(".");
  const stem = dot >= 0 ? file.slice(0, dot) : file;
  return stem.trim() ? stem : "document";
}

/** The whole file: the doctype, the head with the title and the one style element, and the rendered note. */
export function noteDocument(title: string, body: string, formulaStyle: string): string {
  // "</style" inside a style element would end it early.
  const style = `${formulaStyle}\n${PRINT_STYLE}`.replace(/<\/style/gi, "<\\/style");
  return (
    "<!doctype html>\n" +
    '<html><head><meta charset="utf-8">' +
    `<title>${escapeText(title)}</title>` +
    `<style>${style}</style>` +
    `</head><body>${body}</body></html>\n`
  );
}
