import { afterEach, describe, expect, it } from "vitest";

import { toolRegistrations } from "../../../foundation/shell/start/startHooks";
import { findToolDefinition } from "../declarations/toolDefinitions";
import { clearToolRegistry, confirmationChecks, confirmationPreviews, toolHandlers } from "../registry";
import { registerKnowledgeTools } from "./index";

afterEach(() => clearToolRegistry());

const CARDED = ["correct_node", "correct_edge", "adjust_skeleton", "merge_machines", "rename_machine", "set_machine_family", "record_to_knowledge_base", "pin_index_section", "record_statement"];

describe("the knowledge tools at start-up", () => {
  it("are filled into the registry by the start-up's tool registrations, once", () => {
    registerKnowledgeTools();
    registerKnowledgeTools();
    for (const register of toolRegistrations.list()) register();
    for (const name of [...CARDED, "get_procedure"]) expect(toolHandlers.has(name), name).toBe(true);
    expect(CARDED.filter((n) => findToolDefinition(n)?.requiresConfirmation !== true)).toEqual([]);
    expect(findToolDefinition("get_procedure")?.requiresConfirmation).toBe(false);
    expect(CARDED.filter((n) => !confirmationChecks.has(n))).toEqual(["correct_node"]);
    expect([...confirmationPreviews.keys()].filter((n) => CARDED.includes(n))).toEqual(["record_statement"]);
    expect(toolRegistrations.list().filter((r) => r.name === "registerTeachingToolHandlers")).toHaveLength(1);
  });
});
