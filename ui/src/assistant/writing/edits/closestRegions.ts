// When an anchor is not found, the places it most likely meant: the file
// lines most like the anchor's first non-blank line (by the Dice coefficient
// of their character pairs), each shown with its surroundings, numbered, so
// the model can copy the exact text.
import { cutLongLine } from "../../reading/workspace/fileLines";
import { numbered } from "./textLines";

export const MIN_SIMILARITY = 0.3;
export const CLOSEST_REGIONS = 3;
export const REGION_LINES_AFTER = 6;

export interface EditCandidate {
  /** The line found like the anchor. */
  line: number;
  /** Its region, as "line<TAB>text" lines. */
  text: string;
}

function pairs(text: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (let i = 0; i + 1 < text.length; i++) {
    const pair = text.slice(i, i + 2);
    counts.set(pair, (counts.get(pair) ?? 0) + 1);
  }
  return counts;
}

/** The Dice coefficient of the character pairs of both trimmed texts. */
export function similarity(a: string, b: string): number {
  const x = a.trim();
  const y = b.trim();
  if (x === y) return 1;
  if (x.length < 2 || y.length < 2) return 0;
  const px = pairs(x);
  let shared = 0;
  for (const [pair, count] of pairs(y)) shared += Math.min(count, px.get(pair) ?? 0);
  return (2 * shared) / (x.length - 1 + (y.length - 1));
}

export function closestRegions(fileLines: readonly string[], anchor: string): EditCandidate[] {
  const anchorLines = anchor.replace(/\r?\n$/, "").split("\n");
  const first = anchorLines.find((line) => line.trim() !== "");
  if (first === undefined) return [];
  const scored: { index: number; score: number }[] = [];
  fileLines.forEach((line, index) => {
    const score = similarity(line, first);
    if (score >= MIN_SIMILARITY) scored.push({ index, score });
  });
  const best = scored
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .slice(0, CLOSEST_REGIONS)
    .sort((a, b) => a.index - b.index);
  const after = Math.min(anchorLines.length, REGION_LINES_AFTER);
  return best.map(({ index }) => {
    const from = Math.max(0, index - 1);
    const to = Math.min(fileLines.length - 1, index + after);
    const shown = fileLines.slice(from, to + 1).map((line) => cutLongLine(line).line);
    return { line: index + 1, text: numbered(shown, from + 1).join("\n") };
  });
}
