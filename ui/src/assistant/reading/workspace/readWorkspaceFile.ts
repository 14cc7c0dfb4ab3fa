// read_workspace_file: a region of a workspace file by lines, its outline, or
// an HTML page's readable text; PDF and Office files as their extracted text.
// The view used is remembered for the line-range edits that depend on it.
import { errorText, isNotText } from "../../../foundation/native";
import { wsRead } from "../../../foundation/workspace";
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";
import { countArg } from "../../caseSearch/tools/arguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { htmlReadableText } from "../htmlReadableText";
import { htmlOutline, markdownOutline, outlineLine } from "../outline";
import { fileNameOf, isHtmlPath, textArgument } from "../toolArguments";
import { isDocumentPath, readDocumentText } from "./documentText";
import { cutLinesNote, LINE_COUNT, splitLines, takeRegion } from "./fileLines";
import { rememberReadView, type ReadView } from "./readViews";

const NAME = "read_workspace_file";
export const OFFSET_WINDOW_CHARS = 16_000;
export const MAX_OUTLINE_LINES = 400;
const FROM_FIRST_LINE = { default: 1, min: 1, max: Number.POSITIVE_INFINITY };

export const OUTLINE_NOTE =
  "Line numbers are the file's own: read a part with mode raw and start_line, or edit by anchor.";
export const HTML_TEXT_NOTE =
  "Readable text of the HTML (styles and scripts left out), without line numbers: its lines are not the file's. To edit, find the place with mode outline or raw, or edit by anchor text";

interface FileText {
  text: string;
  size: number;
  /** What a document's extraction says about it. */
  note: string | null;
}

const notText = (path: string) =>
  `"${path}" is not a text file. read_workspace_file reads text, Markdown, HTML, code, PDF, Word, PowerPoint and Excel files; other binary files cannot be read.`;

async function readFileText(space: string, path: string): Promise<FileText> {
  if (isDocumentPath(path)) {
    const document = await readDocumentText(space, path);
    return { text: document.text, size: document.text.length, note: document.note };
  }
  const read = await wsRead(path, space);
  const text = typeof read?.content === "string" ? read.content : "";
  return { text, size: typeof read?.size === "number" ? read.size : text.length, note: null };
}

export async function readWorkspaceFile(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const path = withoutLeadingSlashes(textArgument(args.path));
  if (path === "") return toolFailure(NAME, "path is required");
  let file: FileText;
  try {
    file = await readFileText(ctx.orgId, path);
  } catch (e) {
    return toolFailure(NAME, !isDocumentPath(path) && isNotText(e) ? notText(path) : errorText(e));
  }

  if (typeof args.offset === "number" && args.start_line === undefined) return offsetWindow(path, file, args.offset);

  const html = isHtmlPath(path);
  const view = viewOf(textArgument(args.mode), html);
  rememberReadView(ctx.orgId, path, view);

  if (view === "outline") return outline(path, file, html);

  const readable = view === "text" ? (await htmlReadableText(file.text)).text : file.text;
  const lines = splitLines(readable);
  const start = countArg(args.start_line, FROM_FIRST_LINE);
  const count = countArg(args.line_count, LINE_COUNT);
  if (lines.length > 0 && start > lines.length) {
    return toolFailure(NAME, `start_line ${start} is past the end of ${path} (${lines.length} lines).`);
  }
  const region = takeRegion(lines, start, count, view === "raw");
  const total = lines.length;
  const notes: string[] = [];
  if (file.note) notes.push(file.note);
  if (view === "text") notes.push(HTML_TEXT_NOTE);
  if (region.cutLines > 0) notes.push(cutLinesNote(region.cutLines));
  if (total === 0) notes.push("empty file");
  else {
    const more = region.endLine < total ? `; call again with start_line=${region.endLine + 1} for more` : " (end of file)";
    notes.push(`lines ${region.startLine}-${region.endLine} of ${total}${more}`);
  }
  return toolSuccess(NAME, {
    path,
    mode: view,
    content: region.content,
    start_line: region.startLine,
    end_line: region.endLine,
    total_lines: total,
    size: file.size,
    note: notes.join(". "),
    status_line: `${fileNameOf(path)}: lines ${region.startLine} to ${region.endLine} of ${total}`,
  });
}

/** The view asked for; the readable text is an HTML page's own view (its default), any other file reads raw. */
function viewOf(asked: string, html: boolean): ReadView {
  if (asked === "outline" || asked === "raw") return asked;
  return html ? "text" : "raw";
}

/** The older way of paging: a window of characters from an offset. */
function offsetWindow(path: string, file: FileText, offset: number): ToolResult {
  const total = file.text.length;
  const start = Math.min(total, Math.max(0, Math.floor(offset)));
  const end = Math.min(total, start + OFFSET_WINDOW_CHARS);
  const answer: Record<string, unknown> = {
    path,
    content: file.text.slice(start, end),
    size: file.size,
    total_chars: total,
    offset: start,
  };
  if (end < total) {
    answer.next_offset = end;
    answer.note = `showing chars ${start}-${end} of ${total}; prefer start_line for the rest`;
  } else answer.note = "end of file";
  return toolSuccess(NAME, answer);
}

async function outline(path: string, file: FileText, html: boolean): Promise<ToolResult> {
  const headings = html ? await htmlOutline(file.text) : markdownOutline(file.text);
  const lines = headings.slice(0, MAX_OUTLINE_LINES).map(outlineLine);
  return toolSuccess(NAME, {
    path,
    mode: "outline",
    outline: lines.length > 0 ? lines.join("\n") : "(no headings)",
    total_lines: splitLines(file.text).length,
    size: file.size,
    note: OUTLINE_NOTE,
    status_line: `${fileNameOf(path)}: outline, ${headings.length} headings`,
  });
}
