// The changes of a repair, shortened: a line is kept when it or a line next
// to it changed, and each run of other lines becomes one "…" line.
import { diffLines, type DiffLine } from "../../versions";

export type ShortDiffLine = DiffLine | { mark: "…"; text: "" };

export function shortDiff(current: string, repaired: string): ShortDiffLine[] {
  const lines = diffLines(current, repaired);
  const changed = (i: number) => i >= 0 && i < lines.length && lines[i].mark !== " ";
  const out: ShortDiffLine[] = [];
  lines.forEach((line, i) => {
    if (changed(i) || changed(i - 1) || changed(i + 1)) out.push(line);
    else if (out[out.length - 1]?.mark !== "…") out.push({ mark: "…", text: "" });
  });
  return out;
}
