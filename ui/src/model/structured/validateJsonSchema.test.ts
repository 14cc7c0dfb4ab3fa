// The schema check's complaints, word for word.
import { describe, expect, it } from "vitest";

import { validateJsonSchema } from "./validateJsonSchema";

const LONG = "y".repeat(250);

describe("validateJsonSchema", () => {
  it.each<[string, unknown, unknown, string[]]>([
    ["a valid object", { type: "object", required: ["a"], properties: { a: { type: "string" } } }, { a: "x" }, []],
    ["a list of types", { type: ["string", "null"] }, 3, ["$ should be string or null, got number"]],
    ["kinds named as a reader says them", { type: "object", properties: { a: { type: "string" }, b: { type: "object" }, c: { type: "array" }, d: { type: "boolean" } } },
      { a: null, b: [1], c: {}, d: "yes" },
      ["$.a should be string, got null", "$.b should be object, got an array", "$.c should be array, got an object", "$.d should be boolean, got string"]],
    ["integer and finite numbers", { type: "object", properties: { i: { type: "integer" }, n: { type: "number" } } }, { i: 1.5, n: Infinity },
      ["$.i should be integer, got number", "$.n should be number, got number"]],
    ["an unknown type name passes", { type: "decimal" }, "1.0", []],
    ["an enum value, cut at 200", { enum: ["low", "high", 3] }, LONG, [`$ should be one of "low", "high", 3, got ${JSON.stringify(LONG).slice(0, 200)}...`]],
    ["an enum value that fits", { enum: ["low", "high"] }, "medium", ['$ should be one of "low", "high", got "medium"']],
    ["the path of a missing key", { type: "object", properties: { node: { type: "object", required: ["title", "kind"] } } }, { node: { title: "x" } },
      ["$.node.kind is missing"]],
    ["a key the prototype has is still missing", { type: "object", required: ["constructor"] }, {}, ["$.constructor is missing"]],
    ["items at $[i]", { type: "array", items: { type: "object", required: ["id"], properties: { id: { type: "string" } } } }, [{ id: "a" }, { id: 2 }, {}],
      ["$[1].id should be string, got number", "$[2].id is missing"]],
    ["nothing below a wrong type", { type: "object", required: ["a"] }, [1], ["$ should be object, got an array"]],
  ])("%s", (_, schema, value, complaints) => {
    expect(validateJsonSchema(schema, value)).toEqual(complaints);
  });

  it("stops at 8 complaints", () => {
    const schema = { type: "array", items: { type: "string" } };
    const complaints = validateJsonSchema(schema, Array.from({ length: 20 }, (_, i) => i));
    expect(complaints).toHaveLength(8);
    expect(complaints[7]).toBe("$[7] should be string, got number");
    const required = { type: "object", required: Array.from({ length: 12 }, (_, i) => `k${i}`) };
    expect(validateJsonSchema(required, {})).toHaveLength(8);
  });
});
