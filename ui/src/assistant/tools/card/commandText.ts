// A command as its card shows it: every character the eye cannot see or that
// reorders the line (controls, bidirectional marks and overrides, invisible
// and unusual spaces) as a visible mark with its code, long runs of blank
// lines folded into one mark with their count, and the line count with the
// last line that holds something, so a tail pushed out of sight still shows.

export type CommandPiece =
  | { kind: "text"; text: string }
  /** A character shown as its code point, "U+202E". */
  | { kind: "char"; code: string }
  /** A run of blank lines shown as their count. */
  | { kind: "blank"; lines: number };

// Controls but the line break and the tab; format characters (bidirectional
// marks, embeddings, overrides and isolates, zero-width characters, the byte
// order mark, tags); line and paragraph separators; spaces other than the plain one.
const HIDDEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Zs}]/u;
const SHOWN_AS_IS = new Set(["\n", "\t", " "]);
/** A run of at least this many blank lines is folded. */
export const FOLDED_BLANK_LINES = 3;

const isHidden = (char: string) => HIDDEN.test(char) && !SHOWN_AS_IS.has(char);
const isBlank = (line: string) => /^[ \t]*$/.test(line);

export const codePoint = (char: string) => `U+${char.codePointAt(0)!.toString(16).toUpperCase().padStart(4, "0")}`;

/** One line's text with its hidden characters as marks. */
export function markedLine(line: string): CommandPiece[] {
  const pieces: CommandPiece[] = [];
  let plain = "";
  for (const char of line) {
    if (!isHidden(char)) {
      plain += char;
      continue;
    }
    if (plain) pieces.push({ kind: "text", text: plain });
    plain = "";
    pieces.push({ kind: "char", code: codePoint(char) });
  }
  if (plain) pieces.push({ kind: "text", text: plain });
  return pieces;
}

/** The lines of the command as the card's box shows them, each a list of pieces. */
export function shownLines(command: string): CommandPiece[][] {
  const lines = command.split("\n");
  const shown: CommandPiece[][] = [];
  for (let at = 0; at < lines.length; ) {
    let end = at;
    while (end < lines.length && isBlank(lines[end]!)) end++;
    if (end - at >= FOLDED_BLANK_LINES) {
      shown.push([{ kind: "blank", lines: end - at }]);
      at = end;
    } else {
      shown.push(markedLine(lines[at]!));
      at++;
    }
  }
  return shown;
}

export interface CommandLines {
  count: number;
  /** The last line that is not blank ("" when none is). */
  last: string;
}

export function commandLines(command: string): CommandLines {
  const lines = command.split("\n");
  return { count: lines.length, last: [...lines].reverse().find((l) => !isBlank(l)) ?? "" };
}
