import { describe, expect, it } from "vitest";

import { TOOL_DEFINITIONS, findToolDefinition, toolRequiresConfirmation } from "./toolDefinitions";
import { TOOL_TEXTS } from "./toolTexts";
import { DEFAULT_TOOL_VERB, TOOL_VERBS, toolDoneVerb, toolVerb } from "./toolVerbs";

describe("the tool declarations", () => {
  it("hold 51 tools with unique names, and exactly the tools that change things wait for approval", () => {
    const names = TOOL_DEFINITIONS.map((d) => d.name);
    expect(new Set(names).size).toBe(51);
    expect(names.filter(toolRequiresConfirmation)).toEqual([
      "critique",
      "write_workspace_file",
      "append_workspace_file",
      "edit_workspace_file",
      "run_command",
      "sync_repository",
      "versions",
      "suggest_lesson",
      "save_deliverable",
      "record_to_knowledge_base",
      "record_statement",
      "correct_node",
      "correct_edge",
      "adjust_skeleton",
      "merge_machines",
      "rename_machine",
      "set_machine_family",
      "pin_index_section",
    ]);
    expect(toolRequiresConfirmation("add_verified_fact")).toBe(false);
    expect(findToolDefinition("__proto__")).toBeUndefined();
  });

  it("every text names a declared tool and its declared parameters", () => {
    for (const [tool, text] of Object.entries(TOOL_TEXTS)) {
      const definition = findToolDefinition(tool);
      expect(definition, tool).toBeDefined();
      const declared = definition!.parameters.map((p) => p.name);
      for (const parameter of Object.keys(text.parameters)) expect(declared, `${tool}.${parameter}`).toContain(parameter);
    }
  });

  it("every declared tool has its verb; the retired one keeps its own, and an unknown name says Working", () => {
    for (const { name } of TOOL_DEFINITIONS) {
      if (name !== "record_section_entry") expect(Object.hasOwn(TOOL_VERBS, name), name).toBe(true);
    }
    expect(toolVerb("record_section_entry")).toBe(DEFAULT_TOOL_VERB);
    expect(toolVerb("add_verified_fact")).toBe("Saving a verified fact");
    expect(toolVerb("write_workspace_file")).toBe("Drafting");
    expect(toolDoneVerb("write_workspace_file")).toBe("Writing");
    expect(toolDoneVerb("search_kb")).toBe("Searching the knowledge base");
    expect(toolVerb("constructor")).toBe("Working");
  });
});
