// A region of a file's lines as read_workspace_file shows it: overlong lines
// cut with the count of the rest, raw lines numbered with the file's numbers,
// the whole kept under a size that always ends at a line end.
export const MAX_LINE_CHARS = 2000;
export const MAX_REGION_CHARS = 30_000;
export const LINE_COUNT = { default: 300, min: 1, max: 1000 };

/** The lines of a text; a final line end opens no further line, and an empty text has none. */
export function splitLines(text: string): string[] {
  if (text === "") return [];
  const lines = text.split("\n").map((l) => (l.endsWith("\r") ? l.slice(0, -1) : l));
  if (text.endsWith("\n")) lines.pop();
  return lines;
}

export function cutLongLine(line: string): { line: string; cut: boolean } {
  if (line.length <= MAX_LINE_CHARS) return { line, cut: false };
  const rest = line.length - MAX_LINE_CHARS;
  return {
    line: `${line.slice(0, MAX_LINE_CHARS)} [... ${rest} more characters on this line; search_workspace finds text inside it]`,
    cut: true,
  };
}

export interface Region {
  content: string;
  startLine: number;
  /** The last line shown (startLine - 1 when none). */
  endLine: number;
  cutLines: number;
}

/**
 * Lines from `startLine` (1-based), at most `count`, numbered as "12<TAB>text"
 * when `numbered`; lines are added while the region stays within its size.
 */
export function takeRegion(lines: readonly string[], startLine: number, count: number, numbered: boolean): Region {
  const shown: string[] = [];
  let size = 0;
  let cutLines = 0;
  const last = Math.min(lines.length, startLine + count - 1);
  for (let n = startLine; n <= last; n++) {
    const { line, cut } = cutLongLine(lines[n - 1]);
    const text = numbered ? `${n}\t${line}` : line;
    const added = text.length + (shown.length > 0 ? 1 : 0);
    if (size + added > MAX_REGION_CHARS && shown.length > 0) break;
    shown.push(text);
    size += added;
    if (cut) cutLines++;
  }
  return { content: shown.join("\n"), startLine, endLine: startLine + shown.length - 1, cutLines };
}

const WORDS = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"];

/** A count in words up to twelve, in figures above. */
export const inWords = (n: number): string => WORDS[n] ?? String(n);

/** "one overlong line was cut", "three overlong lines were cut". */
export const cutLinesNote = (n: number): string =>
  n === 1 ? "one overlong line was cut" : `${inWords(n)} overlong lines were cut`;
