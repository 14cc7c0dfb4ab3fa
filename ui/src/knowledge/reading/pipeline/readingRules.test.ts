import { describe, expect, it } from "vitest";

import { RATED_VALUE_TYPE } from "../../contract/informationContract";
import { RATED_VALUES_SECTION_KIND } from "../calls";
import { recordStep, type JobStep } from "./jobRecord";
import { KNOWN_NODE_TYPES } from "./nodeTypes";
import { countOpenQuestions, mergePageRanges, questionBudget, rangeIsRead, readingStateOf } from "./readingState";
import { mergeSkimSections, planDeepReadSections } from "./sectionPlan";
import { planSkimWindows } from "./skim";
import { stepGroup } from "./stepGroups";
import { pages } from "./testing/readingTestDocument";

const entry = (step: string, progress: number, at = "t0"): JobStep => ({ step, at, progress });

describe("step bookkeeping", () => {
  it.each([
    ["the same text replaces the last entry", "Saving structure map", 60, [entry("Saving structure map", 60)]],
    ["the same text before the first colon replaces it", "Reading in depth: 20/40 pages", 76, [entry("Reading in depth: 20/40 pages", 76)]],
    ["another text is appended", "Connecting knowledge", 91, [entry("Reading in depth: 10/40 pages", 69), entry("Connecting knowledge", 91, "t1")]],
  ] as const)("%s", (_case, text, percent, expected) => {
    const last = text === "Saving structure map" ? entry("Saving structure map", 59) : entry("Reading in depth: 10/40 pages", 69);
    expect(recordStep([last], text, percent, "t1")).toEqual(expected);
  });
});

describe("reading state", () => {
  it.each([
    [[[5, 9], [1, 4], [12, 20]], [[1, 9], [12, 20]]],
    [[[1, 10], [3, 4]], [[1, 10]]],
    [[[4, 2], [1, 1]], [[1, 1]]],
  ])("merges %j into %j", (ranges, merged) => {
    expect(mergePageRanges(ranges)).toEqual(merged);
  });

  it.each([
    [[], 10, "none"],
    [[[1, 4]], 10, "partial"],
    [[[1, 4], [5, 12]], 10, "deep"],
  ] as const)("reads %j of %i pages as %s", (ranges, count, state) => {
    expect(readingStateOf(ranges as unknown as unknown[], count)).toBe(state);
  });

  it("counts a range as read only when one merged range holds it whole", () => {
    expect(rangeIsRead([[1, 5], [6, 9]], 3, 8)).toBe(true);
    expect(rangeIsRead([[1, 5], [7, 9]], 3, 8)).toBe(false);
  });

  it("counts the questions still open", () => {
    expect(countOpenQuestions([{ id: "1", question: "a" }, { id: "2", question: "b", answered: true }, { id: "3", question: "c", self_answered: true }, { id: "4", question: "d" }])).toBe(2);
  });

  it.each([[0, 3], [99, 3], [100, 4], [250, 5], [2000, 8]])("allows %i pages %i questions", (count, budget) => {
    expect(questionBudget(count)).toBe(budget);
  });
});

describe("the sections a document is read in", () => {
  it("joins sections of one title or mostly the same pages, keeping the longer title and a better kind", () => {
    expect(
      mergeSkimSections([
        { title: "3. Vacuum", page_start: 10, page_end: 20, kind: "other" },
        { title: "Vacuum:", page_start: 21, page_end: 24, kind: "procedure" },
        { title: "Pump-down procedure", page_start: 12, page_end: 19, kind: "maintenance" },
        { title: "Backwards", page_start: 9, page_end: 3, kind: "other" },
      ]),
    ).toEqual([{ title: "Pump-down procedure", page_start: 10, page_end: 24, kind: "procedure" }]);
  });

  it("reads error codes first, the pages no section has as their own sections, and skips what was read", () => {
    const plan = planDeepReadSections(
      [
        { title: "Intro", page_start: 1, page_end: 4, kind: "overview" },
        { title: "Errors", page_start: 20, page_end: 30, kind: "error_codes" },
        { title: "Ratings", page_start: 10, page_end: 14, kind: RATED_VALUES_SECTION_KIND },
      ],
      32,
      [[1, 4]],
    );
    expect(plan.map((s) => [s.title, s.page_start, s.page_end])).toEqual([
      ["Errors", 20, 30],
      ["Ratings", 10, 14],
      ["Pages 5-9", 5, 9],
      ["Pages 15-19", 15, 19],
      ["Pages 31-32", 31, 32],
    ]);
  });

  it("cuts windows at their unit count or before 60,000 characters", () => {
    expect(planSkimWindows(pages(31)).windows.map((w) => w.length)).toEqual([15, 15, 1]);
    const long = pages(4, () => "x".repeat(25_000));
    expect(planSkimWindows(long).windows.map((w) => w.length)).toEqual([2, 2]);
  });
});

it("writes only known node types, the rated-value type among them", () => {
  expect(KNOWN_NODE_TYPES.has(RATED_VALUE_TYPE)).toBe(true);
  expect(KNOWN_NODE_TYPES.has("figure")).toBe(true);
  expect(KNOWN_NODE_TYPES.has("expert_statement")).toBe(false);
});

it.each([
  ["Summarizing what I learned", "Processing"],
  ["Saving structure map", "Processing"],
  ["Consolidating: Merging duplicate entities", "Organizing knowledge"],
  ["System Index update failed; it will retry on the next ingest", "Organizing knowledge"],
  ["Knowledge already extracted; reconnecting", "Organizing knowledge"],
  ["Reading in depth: 3/9 pages", "Reading in depth: 3/9 pages"],
])("shows the step %s as %s", (step, shown) => {
  expect(stepGroup(step)).toBe(shown);
});
