// The tool texts are the model's only manual of its tools: every text is there,
// is written as the model must read it, and every list of objects says what
// its items hold.
import { describe, expect, it } from "vitest";

import { TOOL_TEXTS } from "./toolTexts";

const everyText = Object.entries(TOOL_TEXTS).flatMap(([tool, text]) => [
  { where: tool, text: text.description },
  ...Object.entries(text.parameters).flatMap(([name, parameter]) => [
    { where: `${tool}.${name}`, text: parameter.description },
    ...Object.entries(parameter.items?.properties ?? {}).map(([field, item]) => ({
      where: `${tool}.${name}[].${field}`,
      text: item.description,
    })),
  ]),
]);

describe("the tool texts", () => {
  it("cover 51 tools, each with a description and a text for every parameter", () => {
    expect(Object.keys(TOOL_TEXTS)).toHaveLength(51);
    expect(everyText.length).toBeGreaterThan(51 + 150);
    const faulty = everyText.filter(({ text }) => typeof text !== "string" || text.trim() === "" || text !== text.trim());
    expect(faulty).toEqual([]);
  });

  it("carry straight quotation marks and no unfilled template", () => {
    const faulty = everyText.filter(({ text }) => /[‹›]|\$\{/.test(text));
    expect(faulty).toEqual([]);
  });

  it("keep the single backslash of the inline maths delimiters", () => {
    const page = TOOL_TEXTS.write_workspace_file.description;
    expect(page).toContain("MathJax (\\( \\) inline, $$ $$ display)");
    expect(page).not.toContain("\\\\");
  });

  it("give every item field a type, and require only fields that exist", () => {
    const lists = Object.values(TOOL_TEXTS).flatMap((text) => Object.values(text.parameters).filter((p) => p.items));
    expect(lists.length).toBeGreaterThan(0);
    for (const { items } of lists) {
      for (const field of Object.values(items!.properties)) expect(["string", "number", "boolean"]).toContain(field.type);
      for (const name of items!.required) expect(Object.keys(items!.properties)).toContain(name);
    }
  });

  it("list allowed values without blanks or repeats", () => {
    const enums = Object.values(TOOL_TEXTS).flatMap((text) => Object.values(text.parameters).flatMap((p) => (p.enum ? [p.enum] : [])));
    for (const values of enums) {
      expect(values.length).toBeGreaterThan(0);
      expect(new Set(values).size).toBe(values.length);
      expect(values.every((v) => /^[a-z_-]+$/.test(v))).toBe(true);
    }
  });
});
