import { describe, expect, it } from "vitest";

import { bindValue, readValue } from "./values";

describe("binding", () => {
  it.each([
    ["text", "a", "a"],
    ["an integer", 3, 3],
    ["a real", 0.8, 0.8],
    ["null", null, null],
    ["true", true, 1],
    ["false", false, 0],
    ["a Date", new Date(Date.UTC(2026, 0, 31, 8, 5, 9, 123)), "2026-01-31T08:05:09.123Z"],
    ["a list", ["a", 1], '["a",1]'],
    ["an object", { a: { b: [true] } }, '{"a":{"b":[true]}}'],
  ])("%s", (_name, value, bound) => {
    expect(bindValue(value)).toEqual(bound);
  });

  it("refuses undefined", () => {
    expect(() => bindValue(undefined)).toThrow(/undefined/);
  });
});

describe("reading a declared column", () => {
  it.each([
    ["boolean", 1, true],
    ["boolean", 0, false],
    ["boolean", null, null],
    ["json-object", '{"a":1}', { a: 1 }],
    ["json-object", "not json", {}],
    ["json-object", "[1]", {}],
    ["json-object", "null", {}],
    ["json-list", '["x"]', ["x"]],
    ["json-list", "not json", []],
    ["json-list", '{"a":1}', []],
    ["json", '{"k":[1]}', { k: [1] }],
    ["json", "not json", null],
    ["json", null, null],
    ["text", "2026-01-31 08:05:09", "2026-01-31 08:05:09"],
    ["integer", 7, 7],
    ["blob", "base64:AP8=", "base64:AP8="],
  ] as const)("%s %j", (kind, stored, read) => {
    expect(readValue(kind, stored)).toEqual(read);
  });
});
