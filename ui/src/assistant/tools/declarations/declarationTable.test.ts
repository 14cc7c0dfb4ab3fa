// The declarations the model is sent: every tool in the registry's order with
// its required parameters, allowed values and texts, and every limit or default
// a text states agreeing with what its handler applies.
import { describe, expect, it } from "vitest";

import { CASES_LIMIT } from "../../caseSearch/cases/searchInvestigations";
import { SIMILAR_LIMIT } from "../../caseSearch/cases/similarCases";
import { MATERIALS_LIMIT } from "../../caseSearch/tools/searchMaterialsTool";
import { SPAN_TOP, SPAN_WANTED } from "../../cases/tools/proposeHypotheses";
import { CHAIN_DEPTH } from "../../machineModel/causalWalk";
import { RELATED_DEPTH } from "../../machineModel/findRelated";
import { CAUSAL_DEPTH } from "../../machineModel/traverseCausal";
import { MAX_PIN_CHARS, MAX_PINS } from "../../pins";
import { KB_RESULTS } from "../../reading/knowledge/searchKb";
import { MAX_FIGURES, MAX_PYTHON_FILES, PYTHON_SECONDS } from "../../reading/python/runPython";
import { RENDER_WIDTH } from "../../reading/renderCheckTool";
import { inWords, LINE_COUNT } from "../../reading/workspace/fileLines";
import { MAP_FILES } from "../../reading/workspace/workspaceMap";
import { CONTENT_MATCHES } from "../../reading/workspace/searchWorkspace";
import { COMMAND_SECONDS } from "../../writing/commands/runCommandTool";
import { CALL_LIMIT_KB, CALL_LIMIT_LINES } from "../../writing/sizes";
import { toolSchemasForModel } from "../calls/toolSchemas";
import { validateToolCall } from "../calls/validateToolCall";
import { TOOL_DEFINITIONS } from "./toolDefinitions";
import { TOOL_TEXTS } from "./toolTexts";

type Row = [name: string, required: string[], allowed: Record<string, string[]>];

const DECLARATIONS: Row[] = [
  ["get_kb_node_detail", ["title"], {}],
  ["search_kb", ["query"], {}],
  ["list_workspace_files", [], {}],
  ["read_workspace_file", ["path"], { mode: ["text", "outline", "raw"] }],
  ["render_check", ["path"], {}],
  ["pin_result", ["title"], {}],
  ["critique", [], {}],
  ["workspace_map", [], {}],
  ["search_workspace", ["query"], {}],
  ["write_workspace_file", ["path", "content"], { template: ["zelt-document"] }],
  ["append_workspace_file", ["path"], {}],
  ["edit_workspace_file", ["path"], {}],
  ["run_python", ["code"], {}],
  ["run_command", ["command"], {}],
  ["sync_repository", [], { action: ["status", "changes", "fetch", "pull", "push", "sync"] }],
  ["versions", ["action", "kind"], { action: ["list", "restore"], kind: ["file", "record"], source: ["local", "sync"] }],
  ["show_graph", [], {}],
  ["search_materials", ["query"], { tier: ["documented", "taught", "expert", "lesson", "note", "case"] }],
  ["search_investigations", [], { resolution_class: ["replaced_part", "adjusted_setting", "software_change", "maintenance", "procedure_change", "external_cause", "no_fault_found", "other"], status: ["open", "resolved"] }],
  ["get_document_map", ["document"], {}],
  ["read_document_region", ["document", "page_start", "page_end"], {}],
  ["get_index_area", ["area_slug"], {}],
  ["find_related", ["entity"], {}],
  ["traverse_causal", ["entity"], { direction: ["downstream", "upstream", "both"] }],
  ["find_path", ["from_entity", "to_entity"], {}],
  ["upstream_causes", ["symptom"], {}],
  ["predict", ["cause"], {}],
  ["get_procedure", ["name"], {}],
  ["open_investigation", ["title"], {}],
  ["map_mechanisms", ["mechanisms_json"], {}],
  ["frame_design", ["question", "options_json", "constraints_json", "criteria_json", "knowledge_needs_json"], {}],
  ["frame_explain", ["topic", "audience", "depth", "decision"], { depth: ["overview", "working", "expert"] }],
  ["record_finding", ["text", "citation"], { kind: ["evidence", "new_symptom"] }],
  ["set_case_header", [], { fix_held: ["yes", "partly", "no"] }],
  ["similar_cases", ["signature"], {}],
  ["record_section_entry", ["section", "text"], {}],
  ["propose_hypotheses", ["hypotheses_json"], {}],
  ["set_diagnostic_steps", ["steps_json"], {}],
  ["update_conclusion", ["conclusion"], { outcome: ["confirmed", "refuted", "inconclusive", "partial"] }],
  ["create_sub_investigation", ["title"], {}],
  ["suggest_lesson", ["lesson"], {}],
  ["save_deliverable", ["filename", "content"], {}],
  ["record_to_knowledge_base", ["title"], {}],
  ["record_statement", ["person", "date", "claim"], { confidence: ["low", "medium", "high"] }],
  ["correct_node", ["node_id", "corrected_statement"], {}],
  ["correct_edge", ["from", "relation", "to", "new_relation", "reason"], { new_relation: ["causes", "mitigates", "requires", "controls", "depends_on", "measured_by", "resolves", "part_of", "contains", "connects_to", "supplies", "related", "references", "contradicts", "conflicts_with", "none"] }],
  ["adjust_skeleton", ["operation", "slot_title"], { operation: ["add", "rename", "merge", "move"] }],
  ["merge_machines", ["duplicate"], {}],
  ["rename_machine", ["new_name"], {}],
  ["set_machine_family", ["family_name", "generations"], {}],
  ["pin_index_section", ["section_title"], {}],
];

// The figures the handlers apply. As each handler lands, its exported constant
// replaces the figure here, so that a text and its handler cannot drift apart.
const LIMITS = {
  partKb: CALL_LIMIT_KB,
  partLines: CALL_LIMIT_LINES,
  pins: MAX_PINS,
  pinChars: MAX_PIN_CHARS.toLocaleString("en-US"),
  readLines: LINE_COUNT,
  pythonFiles: MAX_PYTHON_FILES,
  pythonFigures: inWords(MAX_FIGURES),
  pythonSeconds: PYTHON_SECONDS,
  commandSeconds: COMMAND_SECONDS,
  commandOutputKb: 20,
  materials: MATERIALS_LIMIT,
  nodes: { default: KB_RESULTS.default },
  cases: CASES_LIMIT,
  similarCases: SIMILAR_LIMIT,
  mapFiles: MAP_FILES,
  contentMatches: CONTENT_MATCHES,
  renderWidth: { default: RENDER_WIDTH.default, phone: 390 },
  relatedDepth: RELATED_DEPTH,
  causalDepth: CAUSAL_DEPTH,
  chainDepth: CHAIN_DEPTH,
};
const range = ({ default: d, max }: { default: number; max?: number }) => (max === undefined ? `default ${d}` : `default ${d}, max ${max}`);
const depth = ({ min, max, default: d }: { min: number; max: number; default: number }) => `${min}-${max} (default ${d})`;

type Stated = [tool: string, text: string, phrase: string];
const STATED_LIMITS: Stated[] = [
  ["write_workspace_file", "description", `content is at most ${LIMITS.partKb} KB (about ${LIMITS.partLines} lines) per call`],
  ["write_workspace_file", "description", `overwriting one above ${LIMITS.partKb} KB needs full_rewrite_reason`],
  ["write_workspace_file", "full_rewrite_reason", `above ${LIMITS.partKb} KB`],
  ["append_workspace_file", "description", `at most ${LIMITS.partKb} KB per call`],
  ["pin_result", "description", `At most ${LIMITS.pins} pins of ${LIMITS.pinChars} characters`],
  ["read_workspace_file", "line_count", range(LIMITS.readLines)],
  ["run_python", "files", `at most ${LIMITS.pythonFiles}`],
  ["run_python", "description", `Up to ${LIMITS.pythonFigures} open matplotlib figures`],
  ["run_python", "timeout_s", range(LIMITS.pythonSeconds)],
  ["run_command", "timeout_seconds", range(LIMITS.commandSeconds)],
  ["run_command", "description", `timeout ${LIMITS.commandSeconds.default} s by default, ${LIMITS.commandSeconds.max} s max`],
  ["run_command", "description", `the last ${LIMITS.commandOutputKb} KB of output`],
  ["search_materials", "limit", range(LIMITS.materials)],
  ["search_kb", "limit", range(LIMITS.nodes)],
  ["search_investigations", "limit", range(LIMITS.cases)],
  ["similar_cases", "limit", range(LIMITS.similarCases)],
  ["workspace_map", "limit", range(LIMITS.mapFiles)],
  ["search_workspace", "limit", range(LIMITS.contentMatches)],
  ["render_check", "width", `default ${LIMITS.renderWidth.default}; ${LIMITS.renderWidth.phone} for a phone`],
  ["find_related", "depth", `Depth ${depth(LIMITS.relatedDepth)}`],
  ["find_related", "description", `Depth ${LIMITS.relatedDepth.default} by default`],
  ["traverse_causal", "depth", `Depth ${depth(LIMITS.causalDepth)}`],
  ["upstream_causes", "depth", `How many links back, ${depth(LIMITS.chainDepth)}`],
  ["predict", "depth", `How many links on, ${depth(LIMITS.chainDepth)}`],
  ["propose_hypotheses", "description", `The top ${SPAN_TOP} must span ${SPAN_WANTED} or more classes`],
];

const byName = new Map(TOOL_DEFINITIONS.map((d) => [d.name, d]));

describe("the declarations", () => {
  it("are the 51 tools in the registry's order", () => {
    expect(TOOL_DEFINITIONS.map((d) => d.name)).toEqual(DECLARATIONS.map(([name]) => name));
    expect(Object.keys(TOOL_TEXTS)).toEqual(DECLARATIONS.map(([name]) => name));
  });

  it.each(DECLARATIONS)("%s: its required parameters and allowed values", (name, required, allowed) => {
    const definition = byName.get(name)!;
    expect(definition.parameters.filter((p) => p.required).map((p) => p.name)).toEqual(required);
    const withValues = definition.parameters.filter((p) => p.enum && p.enum.length > 0);
    expect(Object.fromEntries(withValues.map((p) => [p.name, p.enum]))).toEqual(allowed);
    // Allowed values are words, so the model is told to send text.
    for (const p of withValues) expect(p.type).toBe("string");
  });

  it("join a text to every declared parameter, and declare every parameter that has a text", () => {
    for (const definition of TOOL_DEFINITIONS) {
      const texts = TOOL_TEXTS[definition.name];
      expect(definition.description).toBe(texts.description);
      expect(definition.parameters.map((p) => p.name)).toEqual(Object.keys(texts.parameters));
      for (const p of definition.parameters) expect(p.description).toBe(texts.parameters[p.name].description);
    }
  });

  it("give every list of objects its item fields", () => {
    const lists = TOOL_DEFINITIONS.flatMap((d) => d.parameters.filter((p) => p.type === "object[]").map((p) => [d.name, p] as const));
    expect(lists.map(([tool, p]) => `${tool}.${p.name}`)).toEqual(["edit_workspace_file.edits"]);
    for (const [, p] of lists) {
      expect(Object.keys(p.items?.properties ?? {})).not.toHaveLength(0);
      expect(p.items?.required).not.toHaveLength(0);
    }
    const withItemsElsewhere = TOOL_DEFINITIONS.flatMap((d) => d.parameters.filter((p) => p.items && p.type !== "object[]"));
    expect(withItemsElsewhere).toEqual([]);
  });

  it.each(STATED_LIMITS)("%s states its limit in its %s: %s", (tool, text, phrase) => {
    const texts = TOOL_TEXTS[tool];
    expect(text === "description" ? texts.description : texts.parameters[text].description).toContain(phrase);
  });
});

describe("the model's tool list", () => {
  it("carries the texts unchanged: descriptions, parameter texts, allowed values and item fields", () => {
    for (const schema of toolSchemasForModel(true)) {
      const texts = TOOL_TEXTS[schema.name];
      expect(schema.description).toBe(texts.description);
      expect(Object.keys(schema.input_schema.properties)).toEqual(Object.keys(texts.parameters));
      for (const [name, text] of Object.entries(texts.parameters)) {
        const property = schema.input_schema.properties[name];
        expect(property.description).toBe(text.description);
        expect(property.enum).toEqual(text.enum);
        if (text.items) {
          expect(property).toMatchObject({ type: "array", items: { type: "object", required: text.items.required } });
          expect((property.items as { properties: unknown }).properties).toEqual(text.items.properties);
        }
      }
    }
    const edits = toolSchemasForModel(false).find((s) => s.name === "edit_workspace_file")!.input_schema.properties.edits;
    expect(edits.items).toMatchObject({ properties: { replace_all: { type: "boolean" } }, required: ["old_string", "new_string"] });
  });

  it("tells the model frame_explain's depth is a word, and takes one", () => {
    const frame = toolSchemasForModel(false).find((s) => s.name === "frame_explain")!;
    expect(frame.input_schema.properties.depth).toMatchObject({ type: "string", enum: ["overview", "working", "expert"] });
    const call = { name: "frame_explain", arguments: { topic: "Stage drift", audience: "Service engineers", depth: "working", decision: "Whether to recalibrate" } };
    expect(validateToolCall(call)).not.toHaveProperty("error");
    expect(validateToolCall({ name: "traverse_causal", arguments: { entity: "Stage", depth: "deep" } })).toEqual({
      error: 'Parameter depth must be a number, got "deep"',
    });
  });
});
