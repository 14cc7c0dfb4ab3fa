// The 51 tools the assistant can call, in the order the model sees them: each
// tool's module, whether it waits for approval, and its parameters with their
// required marks and types. What the model is told about each (descriptions,
// parameter texts, allowed values, item fields) comes from TOOL_TEXTS by name.
import type { ToolDefinition, ToolModule, ToolParameter, ToolParameterType } from "../types";
import { TOOL_TEXTS } from "./toolTexts";

const NUMBER_PARAMETERS = new Set([
  "limit",
  "start_line",
  "line_count",
  "offset",
  "width",
  "timeout_s",
  "timeout_seconds",
  "depth",
  "page_start",
  "page_end",
  "end_line",
]);
const BOOLEAN_PARAMETERS = new Set(["remove", "replace_all", "more", "last"]);
const OBJECT_LIST_PARAMETERS = new Set(["edits"]);

function parameterType(name: string): ToolParameterType {
  if (NUMBER_PARAMETERS.has(name)) return "number";
  if (BOOLEAN_PARAMETERS.has(name)) return "boolean";
  if (OBJECT_LIST_PARAMETERS.has(name)) return "object[]";
  return "string";
}

/** One declaration: parameters are written as names, a trailing "*" marking a required one. */
function tool(name: string, module: ToolModule, card: "card" | "no card", ...parameters: string[]): ToolDefinition {
  const texts = TOOL_TEXTS[name];
  return {
    name,
    module,
    requiresConfirmation: card === "card",
    description: texts?.description ?? "",
    parameters: parameters.map((written): ToolParameter => {
      const required = written.endsWith("*");
      const parameterName = required ? written.slice(0, -1) : written;
      const text = texts?.parameters[parameterName];
      return {
        name: parameterName,
        // Allowed values are words: frame_explain's depth is one, where every other depth counts links.
        type: text?.enum ? "string" : parameterType(parameterName),
        description: text?.description ?? "",
        required,
        ...(text?.enum ? { enum: text.enum } : {}),
        ...(text?.items ? { items: text.items } : {}),
      };
    }),
  };
}

export const TOOL_DEFINITIONS: readonly ToolDefinition[] = [
  // Knowledge.
  tool("get_kb_node_detail", "kb", "no card", "title*"),
  tool("search_kb", "search", "no card", "query*", "limit", "document_name", "lookup"),
  // Workspace reading.
  tool("list_workspace_files", "workspace", "no card", "path"),
  tool("read_workspace_file", "workspace", "no card", "path*", "mode", "start_line", "line_count", "offset"),
  tool("render_check", "workspace", "no card", "path*", "width"),
  tool("pin_result", "system", "no card", "title*", "content", "remove"),
  tool("critique", "investigation", "card", "case_id", "path"),
  tool("workspace_map", "workspace", "no card", "folder", "limit"),
  tool("search_workspace", "workspace", "no card", "query*", "limit"),
  // Workspace writing.
  tool("write_workspace_file", "workspace", "card", "path*", "content*", "template", "title", "full_rewrite_reason", "more"),
  tool("append_workspace_file", "workspace", "card", "path*", "content", "draft", "last", "card"),
  tool(
    "edit_workspace_file",
    "workspace",
    "card",
    "path*",
    "old_string",
    "new_string",
    "replace_all",
    "edits",
    "start_line",
    "end_line",
    "new_text",
  ),
  // Running and syncing.
  tool("run_python", "workspace", "no card", "code*", "files", "timeout_s"),
  tool("run_command", "system", "card", "command*", "reason", "timeout_seconds"),
  tool("sync_repository", "system", "card", "action"),
  // Versions.
  tool("versions", "workspace", "card", "action*", "kind*", "path", "table", "record_id", "version_id", "source"),
  tool("show_graph", "kb", "no card", "query", "center_node_id"),
  // Case search and machine model.
  tool("search_materials", "investigation", "no card", "query*", "limit", "tier", "document", "cursor", "lookup"),
  tool(
    "search_investigations",
    "investigation",
    "no card",
    "query",
    "limit",
    "equipment_key",
    "subsystem",
    "customer",
    "generation",
    "resolution_class",
    "status",
  ),
  tool("get_document_map", "investigation", "no card", "document*"),
  tool("read_document_region", "investigation", "no card", "document*", "page_start*", "page_end*", "section_title"),
  tool("get_index_area", "investigation", "no card", "area_slug*", "equipment_key"),
  tool("find_related", "investigation", "no card", "entity*", "link_type", "depth"),
  tool("traverse_causal", "investigation", "no card", "entity*", "direction", "depth"),
  tool("find_path", "investigation", "no card", "from_entity*", "to_entity*"),
  tool("upstream_causes", "investigation", "no card", "symptom*", "depth"),
  tool("predict", "investigation", "no card", "cause*", "hypothesis", "depth"),
  tool("get_procedure", "kb", "no card", "name*", "generation", "machine"),
  // Case recording.
  tool("open_investigation", "investigation", "no card", "title*"),
  tool("map_mechanisms", "investigation", "no card", "mechanisms_json*"),
  tool(
    "frame_design",
    "investigation",
    "no card",
    "question*",
    "options_json*",
    "constraints_json*",
    "criteria_json*",
    "knowledge_needs_json*",
  ),
  tool("frame_explain", "investigation", "no card", "topic*", "audience*", "depth*", "assumes", "decision*"),
  tool("record_finding", "investigation", "no card", "text*", "citation*", "kind", "links_json", "fields_json"),
  tool("set_case_header", "investigation", "no card", "fields_json", "fix_held", "case_id"),
  tool("similar_cases", "investigation", "no card", "signature*", "equipment_key", "subsystem", "generation", "limit"),
  tool("record_section_entry", "investigation", "no card", "section*", "text*", "fields_json"),
  tool("propose_hypotheses", "investigation", "no card", "hypotheses_json*", "single_class_justification"),
  tool("set_diagnostic_steps", "investigation", "no card", "steps_json*"),
  tool("update_conclusion", "investigation", "no card", "conclusion*", "outcome", "confirmed_hypothesis"),
  tool("create_sub_investigation", "investigation", "no card", "title*"),
  tool("suggest_lesson", "investigation", "card", "lesson*", "entity"),
  tool("save_deliverable", "investigation", "card", "filename*", "folder", "content*"),
  // Knowledge corrections.
  tool("record_to_knowledge_base", "kb", "card", "title*", "content", "source_path", "equipment_key"),
  tool("record_statement", "kb", "card", "person*", "date*", "claim*", "context", "confidence", "machine"),
  tool("correct_node", "kb", "card", "node_id*", "corrected_statement*", "reason"),
  tool("correct_edge", "kb", "card", "from*", "relation*", "to*", "new_relation*", "reason*"),
  tool("adjust_skeleton", "kb", "card", "operation*", "slot_title*", "detail", "equipment_key"),
  tool("merge_machines", "kb", "card", "duplicate*", "canonical"),
  tool("rename_machine", "kb", "card", "new_name*", "equipment_key"),
  tool("set_machine_family", "kb", "card", "family_name*", "generations*"),
  tool("pin_index_section", "kb", "card", "section_title*", "equipment_key"),
];

const BY_NAME = new Map(TOOL_DEFINITIONS.map((definition) => [definition.name, definition]));

export function findToolDefinition(name: string): ToolDefinition | undefined {
  return BY_NAME.get(name);
}

export function toolRequiresConfirmation(name: string): boolean {
  return BY_NAME.get(name)?.requiresConfirmation ?? false;
}
