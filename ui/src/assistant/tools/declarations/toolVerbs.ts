// What a tool message says: the verb while the tool runs and, for tools that
// change things, the verb once done. A tool without an entry says "Working".
export interface ToolVerb {
  verb: string;
  doneVerb?: string;
}

export const DEFAULT_TOOL_VERB = "Working";

export const TOOL_VERBS: Readonly<Record<string, ToolVerb>> = {
  get_kb_node_detail: { verb: "Reading a knowledge node" },
  search_kb: { verb: "Searching the knowledge base" },
  list_workspace_files: { verb: "Browsing your workspace" },
  read_workspace_file: { verb: "Reading a workspace file" },
  render_check: { verb: "Checking how the page renders" },
  pin_result: { verb: "Pinning a result" },
  critique: { verb: "Running a critique pass" },
  workspace_map: { verb: "Mapping your workspace" },
  search_workspace: { verb: "Searching your workspace" },
  write_workspace_file: { verb: "Drafting", doneVerb: "Writing" },
  append_workspace_file: { verb: "Preparing the next part", doneVerb: "Adding to a file" },
  edit_workspace_file: { verb: "Preparing an edit", doneVerb: "Editing" },
  run_python: { verb: "Calculating" },
  run_command: { verb: "Preparing a command", doneVerb: "Running a command" },
  sync_repository: { verb: "Checking sync", doneVerb: "Syncing with the repository" },
  versions: { verb: "Looking at earlier versions", doneVerb: "Restoring a version" },
  show_graph: { verb: "Opening graph" },
  search_materials: { verb: "Searching knowledge, notes and cases" },
  search_investigations: { verb: "Searching cases" },
  get_document_map: { verb: "Opening the document map" },
  read_document_region: { verb: "Reading manual pages" },
  get_index_area: { verb: "Reading the machine index" },
  find_related: { verb: "Walking the machine model" },
  traverse_causal: { verb: "Tracing failure chains" },
  find_path: { verb: "Tracing connections" },
  upstream_causes: { verb: "Listing what can cause it" },
  predict: { verb: "Predicting what else it should cause" },
  get_procedure: { verb: "Reading the procedure" },
  open_investigation: { verb: "Opening an investigation" },
  map_mechanisms: { verb: "Mapping candidate mechanisms" },
  frame_design: { verb: "Framing the design decision" },
  frame_explain: { verb: "Framing the explanation" },
  record_finding: { verb: "Recording a finding" },
  set_case_header: { verb: "Recording the case header" },
  similar_cases: { verb: "Looking for similar cases" },
  propose_hypotheses: { verb: "Ranking hypotheses" },
  set_diagnostic_steps: { verb: "Planning diagnostics" },
  update_conclusion: { verb: "Updating the conclusion" },
  create_sub_investigation: { verb: "Opening a sub-case" },
  suggest_lesson: { verb: "Noting a lesson" },
  save_deliverable: { verb: "Drafting the report", doneVerb: "Saving the report" },
  record_to_knowledge_base: { verb: "Preparing to record", doneVerb: "Recording to the knowledge base" },
  record_statement: { verb: "Recording an expert statement" },
  correct_node: { verb: "Recording a correction" },
  correct_edge: { verb: "Correcting a link" },
  adjust_skeleton: { verb: "Adjusting the machine anatomy" },
  merge_machines: { verb: "Merging machine records" },
  rename_machine: { verb: "Renaming the machine" },
  set_machine_family: { verb: "Linking machine generations" },
  pin_index_section: { verb: "Pinning an index section" },
  // Retired, but older sessions still show its messages.
  add_verified_fact: { verb: "Saving a verified fact" },
};

function verbsOf(toolName: string): ToolVerb | undefined {
  return Object.hasOwn(TOOL_VERBS, toolName) ? TOOL_VERBS[toolName] : undefined;
}

export function toolVerb(toolName: string): string {
  return verbsOf(toolName)?.verb ?? DEFAULT_TOOL_VERB;
}

/** The verb of a finished message: the done verb when the tool has one. */
export function toolDoneVerb(toolName: string): string {
  const verbs = verbsOf(toolName);
  return verbs?.doneVerb ?? verbs?.verb ?? DEFAULT_TOOL_VERB;
}
