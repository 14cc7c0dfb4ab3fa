// The line diff an approval card shows (the versions dialog has its own):
// common leading and trailing lines set aside, the middle compared by a
// longest-common-subsequence table unless it is too large, then hunks with
// three lines of context under "@@ -a,b +c,d @@", cut to 300 lines.
import { splitLines } from "../../reading/workspace/fileLines";

/** Above this product of the middle's line counts, the middle is shown as all removed, then all added. */
export const LCS_CELL_LIMIT = 2_000_000;
export const CONTEXT_LINES = 3;
export const PREVIEW_DIFF_LINES = 300;

export interface PreviewDiff {
  /** The hunks, one line each; empty when nothing changed. */
  body: string;
  added: number;
  removed: number;
  truncated: boolean;
}

type Op = { kind: " " | "-" | "+"; text: string };

/** The middle's operations: equal lines, removals before additions on a tie. */
function middleOps(a: readonly string[], b: readonly string[]): Op[] {
  const m = a.length;
  const n = b.length;
  if (m * n > LCS_CELL_LIMIT) {
    return [...a.map((text): Op => ({ kind: "-", text })), ...b.map((text): Op => ({ kind: "+", text }))];
  }
  // lcs[i * (n + 1) + j]: the longest common subsequence of a[i..] and b[j..].
  const width = n + 1;
  const lcs = new Int32Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i--) {
    for (let j = n - 1; j >= 0; j--) {
      lcs[i * width + j] =
        a[i] === b[j] ? lcs[(i + 1) * width + j + 1] + 1 : Math.max(lcs[(i + 1) * width + j], lcs[i * width + j + 1]);
    }
  }
  const ops: Op[] = [];
  let i = 0;
  let j = 0;
  while (i < m && j < n) {
    if (a[i] === b[j]) {
      ops.push({ kind: " ", text: a[i] });
      i++;
      j++;
    } else if (lcs[(i + 1) * width + j] >= lcs[i * width + j + 1]) {
      ops.push({ kind: "-", text: a[i++] });
    } else {
      ops.push({ kind: "+", text: b[j++] });
    }
  }
  while (i < m) ops.push({ kind: "-", text: a[i++] });
  while (j < n) ops.push({ kind: "+", text: b[j++] });
  return ops;
}

function allOps(a: readonly string[], b: readonly string[]): Op[] {
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const same = (text: string): Op => ({ kind: " ", text });
  return [
    ...a.slice(0, head).map(same),
    ...middleOps(a.slice(head, a.length - tail), b.slice(head, b.length - tail)),
    ...a.slice(a.length - tail).map(same),
  ];
}

/** "start,count" of a hunk side; an empty side names the line before it, as unified diffs do. */
const range = (before: number, count: number) => `${count === 0 ? before : before + 1},${count}`;

function hunkLines(ops: readonly Op[]): string[] {
  const changed: number[] = [];
  ops.forEach((op, index) => op.kind !== " " && changed.push(index));
  const lines: string[] = [];
  // Lines of each side before position k.
  const oldBefore = new Int32Array(ops.length + 1);
  const newBefore = new Int32Array(ops.length + 1);
  ops.forEach((op, k) => {
    oldBefore[k + 1] = oldBefore[k] + (op.kind === "+" ? 0 : 1);
    newBefore[k + 1] = newBefore[k] + (op.kind === "-" ? 0 : 1);
  });
  let c = 0;
  while (c < changed.length) {
    const start = Math.max(0, changed[c] - CONTEXT_LINES);
    let last = changed[c];
    // Changes closer than twice the context share a hunk.
    while (c + 1 < changed.length && changed[c + 1] - last <= 2 * CONTEXT_LINES + 1) last = changed[++c];
    c++;
    const end = Math.min(ops.length, last + CONTEXT_LINES + 1);
    const oldCount = oldBefore[end] - oldBefore[start];
    const newCount = newBefore[end] - newBefore[start];
    lines.push(`@@ -${range(oldBefore[start], oldCount)} +${range(newBefore[start], newCount)} @@`);
    for (let k = start; k < end; k++) lines.push(ops[k].kind + ops[k].text);
  }
  return lines;
}

export function previewDiff(oldText: string, newText: string): PreviewDiff {
  const ops = allOps(splitLines(oldText), splitLines(newText));
  const added = ops.filter((op) => op.kind === "+").length;
  const removed = ops.filter((op) => op.kind === "-").length;
  if (added === 0 && removed === 0) return { body: "", added: 0, removed: 0, truncated: false };
  const lines = hunkLines(ops);
  if (lines.length <= PREVIEW_DIFF_LINES) return { body: lines.join("\n"), added, removed, truncated: false };
  const shown = lines.slice(0, PREVIEW_DIFF_LINES);
  shown.push(`... ${lines.length - PREVIEW_DIFF_LINES} more lines`);
  return { body: shown.join("\n"), added, removed, truncated: true };
}
