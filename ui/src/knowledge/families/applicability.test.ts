import { describe, expect, it } from "vitest";

import { appliesTo, applicableFirst, parseVersion, validForNote } from "./applicability";
import { sameGeneration } from "./sameGeneration";
import { validForLine, validForOf } from "./validFor";

describe("sameGeneration", () => {
  it.each([
    // the cases readers meet
    ["Gen B", "generation b", true],
    ["Gen B", "Gen C", false],
    ["third generation", "Gen 3", true],
    ["B", "B2 (2019 onwards)", false],
    ["Mark II", "Mark IIa", null],
    // one per tokeniser step
    ["Gen 3.0", "Gen 3", true],
    ["G2", "generation 2", true],
    ["Gen IV", "generation 4", true],
    ["Gen I", "Gen 1", true],
    ["3rd gen", "Gen 3", true],
    ["GenB", "Gen B", true],
    ["Series 5 (shipped as the new line)", "Series 5", true],
    ["Series 5 [EU]", "Series 5 EU", true],
    // the comparison rules
    ["Series 5", "Series 6", false],
    ["", "Gen 3", null],
    ["Phoenix", "Phoenix plus", null],
  ])("%j and %j: %s", (a, b, expected) => {
    expect(sameGeneration(a, b)).toBe(expected);
    expect(sameGeneration(b, a)).toBe(expected);
  });
});

describe("applicability of a node to a case", () => {
  const range = { generations: [], software_from: "4.2", software_to: "5.0", options: [] };

  it.each([
    ["5.1", "does_not_apply", "this case runs software 5.1"],
    ["5.0.3", "applies", ""],
    ["4.1.9", "does_not_apply", "this case runs software 4.1.9"],
    ["v4.2", "applies", ""],
    ["beta", "unknown", "software beta cannot be compared"],
  ])("software 4.2 to 5.0 on a case running %s: %s", (software, verdict, why) => {
    expect(appliesTo(range, { generation: null, software })).toEqual({ verdict, why });
  });

  it.each([
    [{ generations: ["Gen B"] }, { generation: "generation b", software: null }, "applies", ""],
    [{ generations: ["Gen B", "Gen C"] }, { generation: "Gen D", software: "1" }, "does_not_apply", "this case is generation Gen D"],
    [{ generations: ["Mark II"] }, { generation: "Mark IIa", software: null }, "unknown", "it cannot be told whether generation Mark IIa is one of them"],
    [{ generations: ["Gen B"] }, { generation: null, software: "1.0" }, "unknown", "this case's generation is not set"],
    [{ software_from: "4.2" }, { generation: "B", software: null }, "unknown", "this case's software version is not set"],
    [{ software_to: "x" }, { generation: null, software: "4.0" }, "unknown", "software 4.0 cannot be compared"],
    [{ options: ["cooling"] }, { generation: "B", software: "9" }, "unknown", "the case does not record options"],
    [
      { generations: ["Gen C"], options: ["cooling"] },
      { generation: "Gen B", software: null },
      "does_not_apply",
      "this case is generation Gen B",
    ],
    [
      { generations: ["Gen C"], software_from: "2", options: ["cooling"] },
      { generation: null, software: null },
      "unknown",
      "this case's generation is not set; this case's software version is not set; the case does not record options",
    ],
  ])("%j for %j: %s", (partial, scope, verdict, why) => {
    const vf = { generations: [], software_from: null, software_to: null, options: [], ...partial };
    expect(appliesTo(vf, scope)).toEqual({ verdict, why });
  });

  it("options never give applies", () => {
    for (const software of ["1", "4.2", "99"])
      expect(appliesTo({ generations: [], software_from: null, software_to: null, options: ["laser"] }, { generation: "B", software }).verdict).not.toBe("applies");
  });

  it("no restriction applies everywhere", () => {
    expect(appliesTo(null, { generation: null, software: null })).toEqual({ verdict: "applies", why: "" });
  });

  it.each([
    ["4.2", [4, 2]],
    ["release 10.0.12-beta", [10, 0, 12]],
    ["v7", [7]],
    ["none", null],
    ["", null],
  ])("parseVersion(%j)", (text, parts) => {
    expect(parseVersion(text)).toEqual(parts);
  });
});

describe("the applicability line and note", () => {
  it.each([
    [{ valid_generations: ["B"] }, "generation B"],
    [{ valid_generations: ["B", " C "], valid_software_from: "4.2", valid_software_to: "5.0" }, "generations B, C; software 4.2 to 5.0"],
    [{ valid_software_from: "4.2" }, "software 4.2 and later"],
    [{ valid_software_to: "5" }, "software up to 5"],
    [{ valid_options: ["cooling", "vacuum"] }, "with cooling, vacuum"],
  ])("%j reads %j", (metadata, line) => {
    expect(validForLine(validForOf(metadata)!)).toBe(line);
  });

  it("metadata given as JSON text, blank entries and none at all", () => {
    expect(validForOf('{"valid_generations":["B"," "],"valid_software_from":" "}')).toEqual({
      generations: ["B"],
      software_from: null,
      software_to: null,
      options: [],
    });
    expect(validForOf({ valid_generations: [], other: 1 })).toBeNull();
    expect(validForOf("not json")).toBeNull();
  });

  const node = { valid_generations: ["Gen B"], valid_software_from: "4.2", valid_software_to: "5.0" };
  it.each([
    [{ generation: null, software: null }, "unknown", "only for generation Gen B; software 4.2 to 5.0"],
    [{ generation: "generation b", software: "5.0.3" }, "applies", "only for generation Gen B; software 4.2 to 5.0; applies to this case"],
    [
      { generation: "Gen B", software: "5.1" },
      "does_not_apply",
      "DOES NOT APPLY to this case: only for generation Gen B; software 4.2 to 5.0, and this case runs software 5.1",
    ],
    [
      { generation: "Gen B", software: null },
      "unknown",
      "only for generation Gen B; software 4.2 to 5.0; whether it applies here is unknown: this case's software version is not set",
    ],
  ])("for %j: %s", (scope, verdict, note) => {
    expect(validForNote(node, scope)).toEqual({ note, verdict });
  });

  it("a node without restriction has no note", () => {
    expect(validForNote({ symptom: "x" }, { generation: "B", software: "1" })).toBeNull();
  });

  it("applicableFirst keeps each group's order", () => {
    const items = [
      { id: 1, v: "does_not_apply" },
      { id: 2, v: "applies" },
      { id: 3, v: "does_not_apply" },
      { id: 4, v: "unknown" },
    ] as const;
    expect(applicableFirst(items, (i) => i.v).map((i) => i.id)).toEqual([2, 4, 1, 3]);
  });
});
