import { describe, expect, it } from "vitest";

import { COVERAGE_LEAD, readingCoverageSection, withoutCoverageBlock, type CoverageDocument } from "./readingCoverageSection";
import { readingStateText } from "./readingState";
import { stripReadingCoverage } from "./stripReadingCoverage";

describe("stripReadingCoverage", () => {
  it("removes a coverage section the model wrote, up to the next heading of its level", () => {
    const text = "## Identity\nAcme BW300\n\n## Reading coverage\n- manual.pdf: pages 1-40\n### by area\n- pumps\n\n## Lessons\nKeep the purge on.";
    expect(stripReadingCoverage(text)).toBe("## Identity\nAcme BW300\n\n## Lessons\nKeep the purge on.");
  });

  it.each([
    "Document coverage",
    "Docs coverage map",
    "Document coverage map rollup",
    "Reading coverage map (by area)",
    "Coverage (section: pages)",
    "READING COVERAGE:",
  ])("removes the heading %s", (heading) => {
    expect(stripReadingCoverage(`## Keep\nx\n### ${heading}\ny\n## After\nz`)).toBe("## Keep\nx\n## After\nz");
  });

  it("keeps a pinned section byte for byte, coverage words and all", () => {
    const text = "## My notes\n- Chapter 4 was deep read, twice.\n### Reading coverage\nmine\n## Other\n- Pump down (deep read)";
    expect(stripReadingCoverage(text, ["my notes"])).toBe("## My notes\n- Chapter 4 was deep read, twice.\n### Reading coverage\nmine\n## Other\n- Pump down");
  });

  it.each([
    ["a remark alone in brackets", "- Base pressure 1e-6 mbar (deep read).", "- Base pressure 1e-6 mbar."],
    ["a remark in square brackets", "- Leak rate [deep-read] below 5", "- Leak rate below 5"],
    ["an item of a list in brackets", "- Turbo pump (p. 12-14, deepread; verified)", "- Turbo pump (p. 12-14, verified)"],
    ["a table cell", "| Pump | deep read | 5 min |", "| Pump | | 5 min |"],
    ["a sentence cut at its last comma", "- Pump-down takes 5 min, chapter 3 was deep read. Check the seal.", "- Pump-down takes 5 min. Check the seal."],
    ["a sentence without a comma dropped", "- Chapter 3 was deep read; the seal is Viton.", "- the seal is Viton."],
    ["a line left empty dropped", "before\n- All of it was deep read.\nafter", "before\nafter"],
  ])("%s", (_case, line, expected) => {
    expect(stripReadingCoverage(line)).toBe(expected);
  });

  it("collapses three or more line breaks to two", () => {
    expect(stripReadingCoverage("a\n\n\n\nb")).toBe("a\n\nb");
  });
});

describe("readingStateText", () => {
  it.each([
    [{ pageCount: 40, deepReadRanges: [[1, 20], [21, 40]] }, "read in full (40 pages)"],
    [{ pageCount: 1, deepReadRanges: [[1, 1]] }, "read in full (1 page)"],
    [{ pageCount: 40, deepReadRanges: [[1, 10], [5, 12], [30, 30]] }, "13 of 40 pages read in depth"],
    [{ pageCount: null, deepReadRanges: [[3, 4]] }, "2 pages read in depth"],
    [{ pageCount: 40, deepReadRanges: [], extractionState: "skimmed" }, "skimmed for its structure, not read in depth yet"],
    [{ pageCount: 40, deepReadRanges: [], extractionState: "none" }, "not read yet"],
  ])("%j: %s", (record, text) => {
    expect(readingStateText(record)).toBe(text);
  });
});

describe("readingCoverageSection", () => {
  const doc = (name: string, extra: Partial<CoverageDocument> = {}): CoverageDocument => ({ name, pageCount: 10, deepReadRanges: [], ...extra });

  it("lists unread sections, else unread spans, and the documents read in full", () => {
    const block = readingCoverageSection([
      doc("b-manual.pdf", {
        deepReadRanges: [[1, 4]],
        sections: [
          { title: "Safety", page_start: 1, page_end: 2 },
          { title: "A very long title of a chapter that goes on and on about pumps", page_start: 5, page_end: 6 },
          { title: "S3", page_start: 7, page_end: 7 },
          { title: "S4", page_start: 8, page_end: 8 },
          { title: "S5", page_start: 9, page_end: 9 },
          { title: "S6", page_start: 10, page_end: 10 },
        ],
      }),
      doc("a-sheet.pdf", { deepReadRanges: [[2, 3], [6, 6], [8, 8]] }),
      doc("c-full.pdf", { deepReadRanges: [[1, 10]] }),
      doc("d-new.pdf", { extractionState: "skimmed" }),
    ]);
    expect(block.split("\n")).toEqual([
      "### Reading coverage",
      COVERAGE_LEAD,
      "- a-sheet.pdf: 4 of 10 pages read in depth; not yet read: p.1, p.4-5, p.7, p.9-10.",
      "- b-manual.pdf: 4 of 10 pages read in depth; not yet read in full: A very long title of a chapter that goes on and o… (p.5-6), S3 (p.7-7), S4 (p.8-8), S5 (p.9-9), and 1 more section.",
      "- d-new.pdf: skimmed for its structure, not read in depth yet.",
      "- Read in full: c-full.pdf.",
    ]);
  });

  it("names at most 10 documents partly read and 12 read in full", () => {
    const partly = Array.from({ length: 13 }, (_, i) => doc(`p${String(i).padStart(2, "0")}`));
    const full = Array.from({ length: 14 }, (_, i) => doc(`f${String(i).padStart(2, "0")}`, { deepReadRanges: [[1, 10]] }));
    const lines = readingCoverageSection([...partly, ...full]).split("\n");
    expect(lines.filter((l) => l.startsWith("- p"))).toHaveLength(10);
    expect(lines).toContain("- 3 more documents are partly read or not read yet.");
    expect(lines[lines.length - 1]).toBe(`- Read in full: ${full.slice(0, 12).map((d) => d.name).join(", ")}, and 2 more.`);
  });

  it("is empty without documents, and comes out of an edited root again", () => {
    expect(readingCoverageSection([])).toBe("");
    const shown = `## Identity\nAcme\n\n${readingCoverageSection([doc("x.pdf")])}`;
    expect(withoutCoverageBlock(shown)).toBe("## Identity\nAcme");
  });
});
