// A PDF or Office file of the workspace as text: its units (pages, slides,
// sheets, sections) each under its label, with a note saying how it was
// extracted and which pages hold almost nothing. Kept in the data layer's
// cache of extracted texts, so re-reading a part of it costs nothing.
import { cachedWorkspaceText } from "../../../foundation/data";
import { docReadUnits } from "../../../foundation/native";
import { workspaceAbsolutePath } from "../../../foundation/workspace";
import { extensionOf } from "../toolArguments";

export const DOCUMENT_EXTENSIONS = ["pdf", "docx", "pptx", "xlsx"];

export const isDocumentPath = (path: string): boolean => DOCUMENT_EXTENSIONS.includes(extensionOf(path));

export interface DocumentText {
  text: string;
  note: string;
}

interface DocUnit {
  n: number;
  label: string;
  text: string;
  low_text?: boolean;
}

interface DocUnits {
  unit_kind?: string;
  units?: DocUnit[];
}

const UNIT_WORDS: Readonly<Record<string, string>> = { page: "pages", sheet: "sheets", slide: "slides" };

export function documentTextOf(answer: DocUnits): DocumentText {
  const units = Array.isArray(answer.units) ? answer.units : [];
  const kind = answer.unit_kind ?? "";
  const text = units.map((u) => `[${u.label}]\n${(u.text ?? "").trim()}`).join("\n\n");
  const markers = kind === "page" ? "[Page n]" : "[label]";
  let note = `${units.length} ${UNIT_WORDS[kind] ?? "sections"} extracted as text with ${markers} markers`;
  const low = units.filter((u) => u.low_text === true).length;
  if (low > 0) {
    note += `; ${low} ${low === 1 ? "page has" : "pages have"} almost no text (drawings or scans), ask the user for those if they matter`;
  }
  return { text, note };
}

/**
 * The document's text, read once per space and path while kept. The absolute
 * path is built only by the workspace client, which refuses a path leading
 * out of the space before anything is sent: the reading command itself checks
 * no more than that the file lies in the application-data directory.
 */
export function readDocumentText(space: string, path: string): Promise<DocumentText> {
  return cachedWorkspaceText(space, path, async () => {
    const absolute = await workspaceAbsolutePath(space, path);
    return documentTextOf((await docReadUnits(absolute)) as DocUnits);
  });
}
