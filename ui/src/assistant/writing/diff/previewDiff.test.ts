// The diff an approval card shows.
import { describe, expect, it } from "vitest";

import { previewDiff } from "./previewDiff";

const lines = (n: number, word: string, from = 1) => Array.from({ length: n }, (_, i) => `${word} ${from + i}`);
const text = (list: string[]) => `${list.join("\n")}\n`;

describe("the card's diff", () => {
  it("opens each hunk with its old and new ranges, with three lines of context", () => {
    const before = text(lines(20, "line"));
    const after = text([...lines(4, "line"), "line 5 changed", ...lines(10, "line", 6), "inserted", ...lines(5, "line", 16)]);
    const diff = previewDiff(before, after);
    expect(diff).toMatchObject({ added: 2, removed: 1, truncated: false });
    expect(diff.body).toBe(
      [
        "@@ -2,7 +2,7 @@",
        " line 2",
        " line 3",
        " line 4",
        "-line 5",
        "+line 5 changed",
        " line 6",
        " line 7",
        " line 8",
        "@@ -13,6 +13,7 @@",
        " line 13",
        " line 14",
        " line 15",
        "+inserted",
        " line 16",
        " line 17",
        " line 18",
      ].join("\n"),
    );
  });

  it("joins changes closer than twice the context into one hunk, and names an empty side by the line before", () => {
    expect(previewDiff("a\nb\nc\n", "a\nb\nc\nd\n").body).toBe("@@ -1,3 +1,4 @@\n a\n b\n c\n+d");
    expect(previewDiff("", "new\n").body).toBe("@@ -0,0 +1,1 @@\n+new");
    expect(previewDiff("x\ny\n", "").body).toBe("@@ -1,2 +0,0 @@\n-x\n-y");
    const close = previewDiff(text(lines(10, "l")), text(["l 1", "L 2", ...lines(6, "l", 3), "L 9", "l 10"]));
    expect(close.body.split("\n").filter((l) => l.startsWith("@@"))).toEqual(["@@ -1,10 +1,10 @@"]);
  });

  it("shows a middle too large to compare (1,500 × 1,500 changed lines) as all removed, then all added", () => {
    const diff = previewDiff(text(["same", ...lines(1500, "old"), "end"]), text(["same", ...lines(1500, "new"), "end"]));
    expect(diff).toMatchObject({ added: 1500, removed: 1500, truncated: true });
    const shown = diff.body.split("\n");
    expect(shown[0]).toBe("@@ -1,1502 +1,1502 @@");
    expect(shown.slice(2, 300).every((l) => l.startsWith("-old"))).toBe(true);
    // Below the limit the same change is compared line by line, removal before addition.
    const small = previewDiff(text(["a", "b", "c"]), text(["a", "B", "c"]));
    expect(small.body).toBe("@@ -1,3 +1,3 @@\n a\n-b\n+B\n c");
  });

  it("keeps 300 lines of a longer diff and counts the rest", () => {
    const diff = previewDiff("", text(lines(399, "added")));
    const shown = diff.body.split("\n");
    expect(shown).toHaveLength(301);
    expect(shown[299]).toBe("+added 299");
    expect(shown[300]).toBe("... 100 more lines");
    expect(diff).toMatchObject({ added: 399, removed: 0, truncated: true });
  });

  it("is empty with zero counts when nothing changed", () => {
    expect(previewDiff("same\ntext\n", "same\ntext\n")).toEqual({ body: "", added: 0, removed: 0, truncated: false });
  });
});
