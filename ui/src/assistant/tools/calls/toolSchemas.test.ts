import { describe, expect, it } from "vitest";

import { TOOL_DEFINITIONS } from "../declarations/toolDefinitions";
import { toolSchema, toolSchemasForModel } from "./toolSchemas";

describe("toolSchemasForModel", () => {
  it("lists the 51 declared tools in the registry's order, without run_command when commands are off", () => {
    const all = toolSchemasForModel(true).map((s) => s.name);
    expect(all).toHaveLength(51);
    expect(all).toEqual(TOOL_DEFINITIONS.map((d) => d.name));
    expect(all.slice(0, 3)).toEqual(["get_kb_node_detail", "search_kb", "list_workspace_files"]);
    const withoutCommands = toolSchemasForModel(false).map((s) => s.name);
    expect(withoutCommands).toHaveLength(50);
    expect(withoutCommands).toEqual(all.filter((n) => n !== "run_command"));
  });

  it("marks only the last tool for the one-hour cache", () => {
    const schemas = toolSchemasForModel(true);
    expect(schemas.at(-1)).toMatchObject({ name: "pin_index_section", cache_control: { type: "ephemeral", ttl: "1h" } });
    expect(schemas.slice(0, -1).some((s) => "cache_control" in s)).toBe(false);
  });

  it("gives each parameter its JSON type and lists the required ones", () => {
    const read = toolSchemasForModel(true).find((s) => s.name === "read_document_region")!;
    expect(read.input_schema.required).toEqual(["document", "page_start", "page_end"]);
    expect(read.input_schema.properties.page_start.type).toBe("number");
    expect(read.input_schema.properties.document.type).toBe("string");
    const pin = toolSchemasForModel(true).find((s) => s.name === "pin_result")!;
    expect(pin.input_schema.properties.remove.type).toBe("boolean");
  });

  it("turns object and text lists into arrays, with an object item's fields and allowed values", () => {
    const schema = toolSchema({
      name: "edit",
      description: "Edit a file",
      module: "workspace",
      requiresConfirmation: true,
      parameters: [
        { name: "path", type: "string", description: "The file", required: true },
        { name: "tags", type: "string[]", description: "Labels", required: false },
        { name: "mode", type: "string", description: "How", required: false, enum: ["replace", "insert"] },
        {
          name: "edits",
          type: "object[]",
          description: "Replacements",
          required: false,
          items: {
            properties: {
              old_string: { type: "string", description: "Text to find" },
              count: { type: "number", description: "How many" },
            },
            required: ["old_string"],
          },
        },
      ],
    });
    expect(schema).toEqual({
      name: "edit",
      description: "Edit a file",
      input_schema: {
        type: "object",
        required: ["path"],
        properties: {
          path: { type: "string", description: "The file" },
          tags: { type: "array", items: { type: "string" }, description: "Labels" },
          mode: { type: "string", description: "How", enum: ["replace", "insert"] },
          edits: {
            type: "array",
            description: "Replacements",
            items: {
              type: "object",
              properties: {
                old_string: { type: "string", description: "Text to find" },
                count: { type: "number", description: "How many" },
              },
              required: ["old_string"],
            },
          },
        },
      },
    });
  });
});
