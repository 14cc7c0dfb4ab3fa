// The line diff the versions dialog and the markdown repair show: a longest
// common subsequence of lines, the removal first where two orders are equally
// short. Past MAX_DIFF_LINES lines in all, the table would grow too large to
// build in the window, so the old text is shown removed and the new one added.
// (The assistant's cards have a diff of their own, with hunks.)

export const MAX_DIFF_LINES = 4_000;

export type DiffMark = "+" | "-" | " ";

export interface DiffLine {
  mark: DiffMark;
  text: string;
}

/** The lines of a text; one final line break ends the last line rather than starting an empty one. */
export function textLines(text: string): string[] {
  if (text === "") return [];
  const lines = text.replace(/\r\n/g, "\n").split("\n");
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

const removed = (text: string): DiffLine => ({ mark: "-", text });
const added = (text: string): DiffLine => ({ mark: "+", text });

/** The changes that turn the old text into the new one, line by line, in order. */
export function diffLines(oldText: string, newText: string): DiffLine[] {
  const a = textLines(oldText);
  const b = textLines(newText);
  if (a.length + b.length > MAX_DIFF_LINES) return [...a.map(removed), ...b.map(added)];
  const width = b.length + 1;
  // common[i * width + j]: the longest common subsequence of a[i..] and b[j..].
  const common = new Uint32Array((a.length + 1) * width);
  for (let i = a.length - 1; i >= 0; i--) {
    for (let j = b.length - 1; j >= 0; j--) {
      const at = i * width + j;
      common[at] = a[i] === b[j] ? common[at + width + 1] + 1 : Math.max(common[at + width], common[at + 1]);
    }
  }
  const out: DiffLine[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    if (a[i] === b[j]) {
      out.push({ mark: " ", text: a[i] });
      i++;
      j++;
    } else if (common[(i + 1) * width + j] >= common[i * width + j + 1]) {
      out.push(removed(a[i++]));
    } else {
      out.push(added(b[j++]));
    }
  }
  while (i < a.length) out.push(removed(a[i++]));
  while (j < b.length) out.push(added(b[j++]));
  return out;
}

/** Whether any line changed. */
export const diffChanges = (diff: readonly DiffLine[]): boolean => diff.some((l) => l.mark !== " ");
