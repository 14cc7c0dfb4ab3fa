// The reading tools in the registry: none changes anything, so none waits
// for a card. Installed by the start-up's tool registrations.
import { toolRegistrations } from "../../foundation/shell/start/startHooks";
import { registerToolHandler } from "../tools/registry";
import type { ToolHandler } from "../tools/types";
import { getKbNodeDetail } from "./knowledge/nodeDetail";
import { searchKb } from "./knowledge/searchKb";
import { pinResult } from "./pinResult";
import { runPython } from "./python/runPython";
import { renderCheckTool } from "./renderCheckTool";
import { showGraph } from "./showGraph";
import { listWorkspaceFiles } from "./workspace/listWorkspaceFiles";
import { readWorkspaceFile } from "./workspace/readWorkspaceFile";
import { searchWorkspace } from "./workspace/searchWorkspace";
import { workspaceMapTool } from "./workspace/workspaceMap";

export const READING_TOOLS: Readonly<Record<string, ToolHandler>> = {
  get_kb_node_detail: getKbNodeDetail,
  search_kb: searchKb,
  list_workspace_files: listWorkspaceFiles,
  read_workspace_file: readWorkspaceFile,
  render_check: renderCheckTool,
  pin_result: pinResult,
  workspace_map: workspaceMapTool,
  search_workspace: searchWorkspace,
  run_python: runPython,
  show_graph: showGraph,
};

/** Fills the registry's handler table with the reading tools. */
export function installReadingTools(): void {
  for (const [name, handler] of Object.entries(READING_TOOLS)) registerToolHandler(name, handler);
}

let registered = false;

/** Puts the reading tools into the start-up's tool registrations, once per window. */
export function registerReadingTools(): void {
  if (registered) return;
  registered = true;
  toolRegistrations.add(installReadingTools);
}
