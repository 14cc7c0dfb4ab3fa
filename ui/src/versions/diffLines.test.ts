// diffLines: a real line diff up to 4,000 lines in all, every line removed
// and added beyond, and the removal first where two orders are equally short.
import { describe, expect, it } from "vitest";

import { diffLines, textLines, type DiffLine } from "./diffLines";

const lines = (n: number, name: (i: number) => string) => Array.from({ length: n }, (_, i) => name(i)).join("\n");
const marks = (diff: readonly DiffLine[]) => diff.map((l) => `${l.mark}${l.text}`);

describe("diffLines", () => {
  it("shows every old line removed and every new line added past 4,000 lines in all", () => {
    const before = lines(2_500, (i) => `line ${i}`);
    const after = lines(2_500, (i) => (i === 7 ? "changed" : `line ${i}`));
    const diff = diffLines(before, after);
    expect(diff).toHaveLength(5_000);
    expect(diff.slice(0, 2_500).every((l) => l.mark === "-")).toBe(true);
    expect(diff.slice(2_500).every((l) => l.mark === "+")).toBe(true);
    expect(diff[2_507]).toEqual({ mark: "+", text: "changed" });
  });

  it("diffs 1,000 lines against 1,000 line by line", () => {
    const before = lines(1_000, (i) => `line ${i}`);
    const after = lines(1_000, (i) => (i === 500 ? "changed" : `line ${i}`));
    const diff = diffLines(before, after);
    expect(diff.filter((l) => l.mark !== " ")).toEqual([
      { mark: "-", text: "line 500" },
      { mark: "+", text: "changed" },
    ]);
    expect(diff).toHaveLength(1_001);
  });

  it.each([
    ["a replaced line: the removal first", "a\nx\nc", "a\ny\nc", [" a", "-x", "+y", " c"]],
    ["two equally long orders: the removal first", "x\ny", "y\nx", ["-x", " y", "+x"]],
    ["only added", "", "a\nb", ["+a", "+b"]],
    ["only removed", "a\nb\n", "", ["-a", "-b"]],
    ["the same text", "a\nb\n", "a\nb", [" a", " b"]],
    ["Windows line ends read as lines", "a\r\nb", "a\nc", [" a", "-b", "+c"]],
  ])("%s", (_, before, after, expected) => {
    expect(marks(diffLines(before, after))).toEqual(expected);
  });

  it("reads a text's lines with one final line break ending the last one", () => {
    expect(textLines("")).toEqual([]);
    expect(textLines("\n")).toEqual([""]);
    expect(textLines("a\n\n")).toEqual(["a", ""]);
  });
});
