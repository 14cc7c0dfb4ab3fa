// A command as its card shows it: every character the eye cannot see or that
// reorders the line (controls, bidirectional marks and overrides, invisible
// and unusual spaces) as a visible mark with its code; each run of identical
// lines folded into one row with its line range and count, so that a line
// hidden among padding stands on its own row; and the line count with the
// last line that holds something, so a tail pushed out of sight still shows.

export type CommandPiece =
  | { kind: "text"; text: string }
  /** A character shown as its code point, "U+202E". */
  | { kind: "char"; code: string }
  /** A run of blank lines shown as their count. */
  | { kind: "blank"; lines: number }
  /** How many times the row's line stands in a row. */
  | { kind: "repeat"; times: number };

/** One row of the command's box: one line, or a run of identical lines folded. */
export interface CommandRow {
  /** The first and last line numbers the row stands for, from 1. */
  first: number;
  last: number;
  pieces: CommandPiece[];
}

// Controls but the line break and the tab; format characters (bidirectional
// marks, embeddings, overrides and isolates, zero-width characters, the byte
// order mark, tags); line and paragraph separators; spaces other than the plain one.
const HIDDEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Zs}]/u;
const SHOWN_AS_IS = new Set(["\n", "\t", " "]);
/** A run of at least this many identical lines is folded. */
export const FOLDED_RUN = 3;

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

/** The rows of the command's box: every line, each run of identical lines (blank ones too) as one. */
export function commandRows(command: string): CommandRow[] {
  const lines = command.split("\n");
  const rows: CommandRow[] = [];
  for (let at = 0; at < lines.length; ) {
    const line = lines[at]!;
    let end = at + 1;
    // Blank lines count as alike whatever blanks they hold.
    while (end < lines.length && (lines[end] === line || (isBlank(line) && isBlank(lines[end]!)))) end++;
    const times = end - at;
    if (times < FOLDED_RUN) end = at + 1;
    const pieces: CommandPiece[] =
      times < FOLDED_RUN ? markedLine(line) : isBlank(line) ? [{ kind: "blank", lines: times }] : [...markedLine(line), { kind: "repeat", times }];
    rows.push({ first: at + 1, last: end, pieces });
    at = end;
  }
  return rows;
}

export interface CommandLines {
  count: number;
  /** How many lines stand in folded rows. */
  folded: number;
  /** The last line that is not blank ("" when none is). */
  last: string;
}

export function commandLines(command: string, rows: readonly CommandRow[] = commandRows(command)): CommandLines {
  const lines = command.split("\n");
  return {
    count: lines.length,
    folded: rows.reduce((sum, row) => sum + (row.last > row.first ? row.last - row.first + 1 : 0), 0),
    last: [...lines].reverse().find((l) => !isBlank(l)) ?? "",
  };
}

/** The line numbers a row stands for, as its gutter shows them. */
export const rowNumbers = (row: CommandRow): string => (row.first === row.last ? String(row.first) : `${row.first}–${row.last}`);
