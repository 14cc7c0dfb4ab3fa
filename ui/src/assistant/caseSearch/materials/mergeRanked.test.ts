import { describe, expect, it } from "vitest";

import { cursorOffset, encodeCursor } from "./cursor";
import { mergeRanked } from "./mergeRanked";

describe("mergeRanked", () => {
  const id = (s: string) => s;

  it("interleaves lists by position, the earlier list first on a tie", () => {
    expect(mergeRanked([["k1", "k2", "k3"], ["n1", "n2"], ["c1"]], id)).toEqual(["k1", "n1", "c1", "k2", "n2", "k3"]);
  });

  it("lifts an item two lists agree on above the first items of either", () => {
    expect(mergeRanked([["a", "both"], ["b", "both"]], id)).toEqual(["both", "a", "b"]);
  });

  it("keeps the first appearance of an item, and the order of first appearance among equals", () => {
    const lists = [[{ k: "x", from: 1 }], [{ k: "y", from: 2 }, { k: "x", from: 2 }]];
    expect(mergeRanked(lists, (i) => i.k)).toEqual([{ k: "x", from: 1 }, { k: "y", from: 2 }]);
  });
});

describe("the material search's cursor", () => {
  it("reads back the offset it was made with, for the same query", () => {
    const cursor = encodeCursor(16, "stage drift");
    expect(atob(cursor)).toBe("16:11");
    expect(cursorOffset(cursor, "stage drift")).toBe(16);
  });

  it.each([
    ["another query's cursor", encodeCursor(8, "vacuum"), "stage drift"],
    ["text that is not Base64", "%%%", "stage drift"],
    ["Base64 of something else", btoa("eight"), "stage drift"],
    ["a negative offset", btoa("-8:11"), "stage drift"],
    ["no cursor", undefined, "stage drift"],
  ])("starts at the first page for %s", (_what, cursor, query) => {
    expect(cursorOffset(cursor, query)).toBe(0);
  });
});
