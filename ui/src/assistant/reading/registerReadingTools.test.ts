import { afterEach, expect, it } from "vitest";

import { toolRegistrations } from "../../foundation/shell/start/startHooks";
import { findToolDefinition } from "../tools/declarations/toolDefinitions";
import { clearToolRegistry, toolHandlers } from "../tools/registry";
import { installReadingTools, READING_TOOLS, registerReadingTools } from "./registerReadingTools";

afterEach(() => clearToolRegistry());

it("the start-up's tool registrations fill the registry with the ten reading tools once, none behind a card", () => {
  registerReadingTools();
  registerReadingTools();
  expect(toolRegistrations.list().filter((r) => r === installReadingTools)).toHaveLength(1);
  for (const register of toolRegistrations.list()) register();
  expect(Object.keys(READING_TOOLS)).toEqual([
    "get_kb_node_detail", "search_kb", "list_workspace_files", "read_workspace_file", "render_check",
    "pin_result", "workspace_map", "search_workspace", "run_python", "show_graph",
  ]);
  for (const name of Object.keys(READING_TOOLS)) {
    expect(toolHandlers.get(name), name).toBe(READING_TOOLS[name]);
    expect(findToolDefinition(name)?.requiresConfirmation, name).toBe(false);
  }
});
