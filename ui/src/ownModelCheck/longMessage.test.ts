// The long probe's message and the codes hidden in it.
import { afterEach, describe, expect, it } from "vitest";

import { answerHasCodes, newCheckCode, normalizeForCodes, setCheckCodeRandomForTests } from "./checkCodes";
import { CODES_QUESTION, FIRST_CODE_END, FIRST_CODE_LEAD, SECOND_CODE_END, SECOND_CODE_LEAD } from "./checkTexts";
import { FILLER_LINE_COUNT, fillerLine, longMessage } from "./longMessage";

afterEach(() => setCheckCodeRandomForTests(null));

describe("the filler", () => {
  it("has 1,847 lines", () => {
    expect(FILLER_LINE_COUNT).toBe(1847);
  });

  it.each<[number, string]>([
    [0, "The pump on the north bay was checked and found steady."],
    [11, "The switch on the north bay was checked and found steady."],
    [12, "The pump on the south bay was checked and found steady."],
    [95, "The switch on the back room was checked and found steady."],
    [96, "The pump on the north bay was cleaned and found steady."],
    [671, "The switch on the back room was tested and found steady."],
    [672, "The pump on the north bay was checked and found worn."],
  ])("line %i reads %j", (l, text) => {
    expect(fillerLine(l)).toBe(text);
  });

  it("carries the first code first, the second just before filler line 923, and the question last", () => {
    const lines = longMessage("AB-1234", "XY-9876").split("\n");
    expect(lines).toHaveLength(1 + 1847 + 1 + 1);
    expect(lines[0]).toBe(FIRST_CODE_LEAD + "AB-1234" + FIRST_CODE_END);
    // Line 0 is the first code's, so filler line l is line l + 1 until the second code.
    expect(lines[923]).toBe(fillerLine(922));
    expect(lines[924]).toBe(SECOND_CODE_LEAD + "XY-9876" + SECOND_CODE_END);
    expect(lines[925]).toBe(fillerLine(923));
    expect(lines[1848]).toBe(fillerLine(1846));
    expect(lines[1849]).toBe(CODES_QUESTION);
  });
});

describe("the check codes", () => {
  it.each<[string, number[], string]>([
    ["the lowest draw", [0, 0, 0], "AA-1000"],
    ["the highest draw", [0.99999, 0.99999, 0.99999], "ZZ-9999"],
    ["letters without I and O", [8 / 24, 13 / 24, 0.5], "JP-5500"],
  ])("%s gives %s", (_, draws, code) => {
    const queue = [...draws];
    setCheckCodeRandomForTests(() => queue.shift() ?? 0);
    expect(newCheckCode()).toBe(code);
  });

  it("come from the random source", () => {
    setCheckCodeRandomForTests(null);
    for (let i = 0; i < 50; i++) expect(newCheckCode()).toMatch(/^[A-HJ-NP-Z]{2}-[1-9]\d{3}$/);
  });

  it.each<[string, string, boolean]>([
    ["as given", "AB-1234 XY-9876", true],
    ["lower case, a Unicode hyphen and extra spaces", "  ab \u2011 1234 ,   xy\u20139876 ", true],
    ["with a minus sign and a full-width hyphen", "AB\u22121234 XY\uff0d9876", true],
    ["only one", "AB-1234", false],
    ["a wrong digit", "AB-1234 XY-9877", false],
  ])("an answer %s is compared %s", (_, answer, passes) => {
    expect(answerHasCodes(answer, ["AB-1234", "XY-9876"])).toBe(passes);
  });

  it("normalise without white space or dashes, in upper case", () => {
    expect(normalizeForCodes("ab\u2014 12\t34")).toBe("AB1234");
  });
});
