// A file's text as lines that give the same text back: a final line break is
// kept aside, a carriage return stays with its line, and lines put in by an
// edit take the file's own line ending.

export interface TextLines {
  lines: string[];
  finalBreak: boolean;
  /** Whether the file ends its lines with "\r\n". */
  crlf: boolean;
}

export function toLines(text: string): TextLines {
  if (text === "") return { lines: [], finalBreak: false, crlf: false };
  const lines = text.split("\n");
  const finalBreak = text.endsWith("\n");
  if (finalBreak) lines.pop();
  return { lines, finalBreak, crlf: lines.length > 0 && lines[0].endsWith("\r") };
}

/** A line's carriage return stays with it, so a final break is "\n" in either ending. */
export function fromLines({ lines, finalBreak }: TextLines): string {
  if (lines.length === 0) return "";
  return lines.join("\n") + (finalBreak ? "\n" : "");
}

/** The lines of a text sent by the model, a final line break ignored; none for an empty text. */
export function sentLines(text: string): string[] {
  const body = text.replace(/\r?\n$/, "");
  return text === "" ? [] : body.split("\n").map((line) => line.replace(/\r$/, ""));
}

/** Sent lines in the file's line ending. */
export const inFileEnding = (lines: readonly string[], file: TextLines): string[] =>
  file.crlf ? lines.map((line) => `${line}\r`) : [...lines];

/** The 1-based line on which the character at `index` stands. */
export function lineAt(text: string, index: number): number {
  let line = 1;
  for (let i = text.indexOf("\n"); i !== -1 && i < index; i = text.indexOf("\n", i + 1)) line++;
  return line;
}

/** How many lines a replacement text spans (at least one, so a change always names a line). */
export function spannedLines(text: string): number {
  return Math.max(1, sentLines(text).length);
}

/** Lines numbered as "12<TAB>text". */
export const numbered = (lines: readonly string[], firstLine: number): string[] =>
  lines.map((line, i) => `${firstLine + i}\t${line.replace(/\r$/, "")}`);
