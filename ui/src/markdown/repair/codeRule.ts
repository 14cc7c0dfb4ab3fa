// Which parts of a Markdown text are code and stay exactly as written when a
// note is repaired or prepared for the editor: fenced blocks (a line of up to
// three blanks and three or more "`" or "~", closed by a line of the same
// character at least as long with only blanks after it; unclosed, to the end),
// and outside them inline code spans (a run of backticks up to the next run of
// the same length) and every "\$".

export interface TextPiece {
  text: string;
  code: boolean;
}

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
// Lines may carry their line end.
const CLOSING_FENCE = /^ {0,3}(`{3,}|~{3,})[ \t]*\r?\n?$/;

/** For each line, whether it belongs to a fenced block (its fence lines included). */
export function fencedLines(lines: readonly string[]): boolean[] {
  const fenced = new Array<boolean>(lines.length).fill(false);
  let open: string | null = null;
  lines.forEach((line, i) => {
    if (open !== null) {
      fenced[i] = true;
      const close = CLOSING_FENCE.exec(line)?.[1];
      if (close && close[0] === open[0] && close.length >= open.length) open = null;
      return;
    }
    const start = FENCE.exec(line)?.[1];
    if (start) {
      fenced[i] = true;
      open = start;
    }
  });
  return fenced;
}

const runLength = (text: string, at: number) => {
  let end = at;
  while (text[end] === "`") end++;
  return end - at;
};

/** Prose cut into inline code spans, "\$" and the rest. */
function splitInline(prose: string, pieces: TextPiece[]): void {
  // A run length with no run of that length after it has none after any later run either.
  const unmatched = new Set<number>();
  let start = 0;
  let i = 0;
  const push = (end: number, code: boolean, from = start) => {
    if (end > from) pieces.push({ text: prose.slice(from, end), code });
  };
  while (i < prose.length) {
    if (prose[i] === "\\" && prose[i + 1] === "$") {
      push(i, false);
      push(i + 2, true, i);
      i += 2;
      start = i;
      continue;
    }
    if (prose[i] !== "`") {
      i++;
      continue;
    }
    const run = runLength(prose, i);
    let close = -1;
    if (!unmatched.has(run)) {
      for (let k = i + run; k < prose.length; ) {
        if (prose[k] !== "`") {
          k++;
          continue;
        }
        const length = runLength(prose, k);
        if (length === run) {
          close = k + length;
          break;
        }
        k += length;
      }
      if (close < 0) unmatched.add(run);
    }
    if (close < 0) {
      i += run;
      continue;
    }
    push(i, false);
    push(close, true, i);
    i = close;
    start = i;
  }
  push(prose.length, false);
}

/** The text as pieces of code and of the rest, in order; joined they give the text back. */
export function splitCode(text: string): TextPiece[] {
  const lines = text.split(/(?<=\n)/);
  const fenced = fencedLines(lines);
  const pieces: TextPiece[] = [];
  let i = 0;
  while (i < lines.length) {
    const code = fenced[i];
    let j = i;
    while (j < lines.length && fenced[j] === code) j++;
    const chunk = lines.slice(i, j).join("");
    if (code) pieces.push({ text: chunk, code: true });
    else splitInline(chunk, pieces);
    i = j;
  }
  return pieces;
}

/** The text with `change` applied to each stretch outside code; code is kept as it is. */
export function outsideCode(text: string, change: (prose: string) => string): string {
  return splitCode(text)
    .map((piece) => (piece.code ? piece.text : change(piece.text)))
    .join("");
}
