// The tools the write-action rule names as running one at a time: every tool
// that waits for approval, except edit_workspace_file, which may change
// several files in one turn (one call per file).

import { TOOL_DEFINITIONS } from "../tools/declarations/toolDefinitions";

export function writeActionToolNames(): string[] {
  return TOOL_DEFINITIONS.filter((d) => d.requiresConfirmation && d.name !== "edit_workspace_file").map((d) => d.name);
}
