import { describe, expect, it } from "vitest";

import type { ToolArguments, ToolDefinition } from "../types";
import { checkArguments, validateToolCall } from "./validateToolCall";

const check = (name: string, args: ToolArguments) => {
  const call = { name, arguments: args };
  const answer = validateToolCall(call);
  return { error: "error" in answer ? answer.error : null, args: call.arguments };
};

describe("validateToolCall refuses a call with the sentence the model acts on", () => {
  it.each<[string, string, ToolArguments, string]>([
    [
      "the retired tool",
      "add_verified_fact",
      { fact: "x" },
      "add_verified_fact was retired; use record_to_knowledge_base with the fact composed as a short markdown document (it also links the fact into existing knowledge).",
    ],
    ["an unknown tool", "delete_everything", {}, "Unknown tool: delete_everything"],
    [
      "an undeclared argument",
      "search_workspace",
      { query: "pump", folder: "x", __proto__x: 1 },
      "Unknown parameter(s): folder, __proto__x. This tool accepts: query, limit",
    ],
    ["a required argument missing", "search_workspace", {}, "Missing required parameter: query"],
    ["a required argument null", "search_workspace", { query: null }, "Missing required parameter: query"],
    ["a required argument blank", "search_workspace", { query: "  \n" }, "Missing required parameter: query"],
    ["text for a number", "search_workspace", { query: "q", limit: "abc" }, 'Parameter limit must be a number, got "abc"'],
    ["NaN for a number", "search_workspace", { query: "q", limit: NaN }, 'Parameter limit must be a number, got "NaN"'],
    [
      "Infinity for a number",
      "search_workspace",
      { query: "q", limit: Infinity },
      'Parameter limit must be a number, got "Infinity"',
    ],
    ["a list for a number", "search_workspace", { query: "q", limit: [1] }, 'Parameter limit must be a number, got "[1]"'],
    ["maybe for a boolean", "pin_result", { title: "t", remove: "maybe" }, "Parameter remove must be true or false"],
    ["a number for a boolean", "pin_result", { title: "t", remove: 1 }, "Parameter remove must be true or false"],
    ["object list text that is not JSON", "edit_workspace_file", { path: "a.md", edits: "[{" }, "Parameter edits must be a JSON array"],
    [
      "object list text that is not a list",
      "edit_workspace_file",
      { path: "a.md", edits: '{"old_string":"a"}' },
      "Parameter edits must be an array of objects",
    ],
    [
      "an object list with a text item",
      "edit_workspace_file",
      { path: "a.md", edits: '[{"old_string":"a"},"b"]' },
      "Parameter edits must be an array of objects",
    ],
    ["an object list of lists", "edit_workspace_file", { path: "a.md", edits: [[1]] }, "Parameter edits must be an array of objects"],
  ])("%s", (_case, name, args, error) => {
    expect(check(name, args).error).toBe(error);
  });

  it("a __proto__ argument is refused as undeclared and reaches nothing", () => {
    const args = JSON.parse('{"query":"q","__proto__":{"polluted":true}}') as ToolArguments;
    expect(check("search_workspace", args).error).toBe(
      "Unknown parameter(s): __proto__. This tool accepts: query, limit",
    );
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe("validateToolCall normalises the arguments in place", () => {
  it.each<[string, string, ToolArguments, ToolArguments]>([
    ["a blank optional is dropped", "search_workspace", { query: "q", limit: " " }, { query: "q" }],
    ["a null optional is dropped", "search_workspace", { query: "q", limit: null }, { query: "q" }],
    ["numeric text becomes the number", "search_workspace", { query: "q", limit: " 12 " }, { query: "q", limit: 12 }],
    ["TRUE becomes true", "pin_result", { title: "t", remove: " TRUE " }, { title: "t", remove: true }],
    ["false text becomes false", "pin_result", { title: "t", remove: "False" }, { title: "t", remove: false }],
    ["a number for a text becomes its text", "open_investigation", { title: 42 }, { title: "42" }],
    [
      "a structure for a JSON text becomes its JSON",
      "map_mechanisms",
      { mechanisms_json: [{ class: "thermal" }] },
      { mechanisms_json: '[{"class":"thermal"}]' },
    ],
    [
      "a list of names for a text becomes the names joined by commas",
      "set_machine_family",
      { family_name: "SEM line", generations: ["SEM-A", "SEM-B"] },
      { family_name: "SEM line", generations: "SEM-A, SEM-B" },
    ],
    [
      "a structure for any other text becomes its JSON",
      "record_finding",
      { text: "t", citation: { page: 4 } },
      { text: "t", citation: '{"page":4}' },
    ],
    [
      "object list text becomes the list",
      "edit_workspace_file",
      { path: "a.md", edits: '[{"old_string":"a","new_string":"b"}]' },
      { path: "a.md", edits: [{ old_string: "a", new_string: "b" }] },
    ],
  ])("%s", (_case, name, args, normalised) => {
    const answer = check(name, args);
    expect(answer.error).toBeNull();
    expect(answer.args).toEqual(normalised);
  });

  it("an object list's items lose an own __proto__ key, which would reset a copy's prototype", () => {
    const { error, args } = check("edit_workspace_file", { path: "a.md", edits: '[{"__proto__":{"x":1},"old_string":"a"}]' });
    expect(error).toBeNull();
    const [item] = args.edits as Record<string, unknown>[];
    expect(Object.hasOwn(item, "__proto__")).toBe(false);
    expect(Object.assign({}, item)).toEqual({ old_string: "a" });
  });
});

describe("checkArguments against a declaration with allowed values", () => {
  const definition: ToolDefinition = {
    name: "t",
    description: "",
    module: "system",
    requiresConfirmation: false,
    parameters: [{ name: "action", type: "string", description: "", required: false, enum: ["status", "pull"] }],
  };

  it("accepts a listed value and refuses another with the list", () => {
    expect(checkArguments(definition, { action: "pull" })).toBeNull();
    expect(checkArguments(definition, { action: "push" })).toBe('Parameter action must be one of: status, pull (got "push")');
  });

  it("refuses arguments that are not an object", () => {
    expect(checkArguments(definition, ["pull"] as unknown as ToolArguments)).toBe("The arguments must be a JSON object.");
  });
});
