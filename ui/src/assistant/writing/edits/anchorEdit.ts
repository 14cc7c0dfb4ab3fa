// One anchor edit (old_string to new_string) applied to a text: exact
// occurrences first; without one, the anchor's lines matched against the
// file's ignoring trailing blanks, then ignoring both ends of each line, the
// new lines taking the file's indentation. Refusals say how to fix the call.
import { closestRegions, type EditCandidate } from "./closestRegions";
import { fromLines, inFileEnding, lineAt, sentLines, spannedLines, toLines } from "./textLines";

export const LINES_NAMED = 6;

/** A refused edit; when the anchor was not found, the places it most likely meant. */
export class EditError extends Error {
  readonly candidates: EditCandidate[];
  constructor(message: string, candidates: EditCandidate[] = []) {
    super(message);
    this.name = "EditError";
    this.candidates = candidates;
  }
}

export interface LineSpan {
  start: number;
  end: number;
}

export interface AppliedEdit {
  text: string;
  replacements: number;
  change: LineSpan;
}

export interface AnchorEdit {
  oldString: string;
  newString: string;
  replaceAll: boolean;
}

const named = (lines: readonly number[]) => lines.slice(0, LINES_NAMED).join(", ");

function occurrences(text: string, needle: string): number[] {
  const found: number[] = [];
  for (let at = text.indexOf(needle); at !== -1; at = text.indexOf(needle, at + needle.length)) found.push(at);
  return found;
}

const withoutTrailing = (line: string) => line.replace(/[ \t\r]+$/, "");
const bothEnds = (line: string) => line.trim();

/** The 0-based starts of the file's runs of lines that equal the anchor's under `norm`. */
function lineMatches(fileLines: readonly string[], anchor: readonly string[], norm: (line: string) => string): number[] {
  const wanted = anchor.map(norm);
  const starts: number[] = [];
  for (let i = 0; i + wanted.length <= fileLines.length; i++) {
    let j = 0;
    while (j < wanted.length && norm(fileLines[i + j]) === wanted[j]) j++;
    if (j === wanted.length) starts.push(i);
  }
  return starts;
}

const indentOf = (line: string) => /^[ \t]*/.exec(line)![0];

/** A new line moved by the difference between the file's indentation and the anchor's. */
function reindent(line: string, fileIndent: string, anchorIndent: string): string {
  if (line.trim() === "") return line;
  const grow = fileIndent.length - anchorIndent.length;
  if (grow > 0) return (fileIndent.startsWith(anchorIndent) ? fileIndent.slice(anchorIndent.length) : fileIndent.slice(0, grow)) + line;
  if (grow < 0) return line.slice(Math.min(-grow, indentOf(line).length));
  return line;
}

function notFound(fileLines: readonly string[], oldString: string): EditError {
  const head = "old_string was not found in the file, even ignoring leading and trailing whitespace on each line.";
  const candidates = closestRegions(fileLines, oldString);
  if (candidates.length === 0) return new EditError(`${head} Read the region again with read_workspace_file and copy the exact text.`);
  const regions = candidates.map((c) => c.text).join("\n...\n");
  return new EditError(
    `${head}\n Closest regions (line<TAB>text):\n${regions}\nUse the exact text from one of these as old_string, or replace the line range with start_line and end_line.`,
    candidates,
  );
}

function tolerantEdit(text: string, edit: AnchorEdit): AppliedEdit {
  const file = toLines(text);
  const anchor = sentLines(edit.oldString);
  let starts = lineMatches(file.lines, anchor, withoutTrailing);
  if (starts.length === 0) starts = lineMatches(file.lines, anchor, bothEnds);
  if (starts.length === 0) throw notFound(file.lines, edit.oldString);
  if (starts.length > 1) {
    throw new EditError(
      `old_string matches ${starts.length} regions when whitespace is ignored (lines ${named(starts.map((s) => s + 1))}); include more surrounding lines to make it unique.`,
    );
  }
  const start = starts[0];
  const fileIndent = indentOf(file.lines[start]);
  const anchorIndent = indentOf(anchor[0] ?? "");
  const replacement = inFileEnding(
    sentLines(edit.newString).map((line) => reindent(line, fileIndent, anchorIndent)),
    file,
  );
  const lines = [...file.lines.slice(0, start), ...replacement, ...file.lines.slice(start + anchor.length)];
  return {
    text: fromLines({ ...file, lines }),
    replacements: 1,
    change: { start: start + 1, end: start + Math.max(1, replacement.length) },
  };
}

export function applyAnchorEdit(text: string, edit: AnchorEdit): AppliedEdit {
  if (edit.oldString === "") throw new EditError("old_string is required and cannot be empty");
  if (edit.oldString === edit.newString) throw new EditError("old_string and new_string are identical");
  const found = occurrences(text, edit.oldString);
  if (found.length === 0) return tolerantEdit(text, edit);
  if (found.length > 1 && !edit.replaceAll) {
    throw new EditError(
      `old_string occurs ${found.length} times (lines ${named(found.map((at) => lineAt(text, at)))}); include more surrounding lines to make it unique, or set replace_all.`,
    );
  }
  const replaced = edit.replaceAll
    ? text.split(edit.oldString).join(edit.newString)
    : text.slice(0, found[0]) + edit.newString + text.slice(found[0] + edit.oldString.length);
  const start = lineAt(text, found[0]);
  return { text: replaced, replacements: found.length, change: { start, end: start + spannedLines(edit.newString) - 1 } };
}
