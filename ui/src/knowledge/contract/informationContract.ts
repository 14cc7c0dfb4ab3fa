// The information contract: for the node types an engineer relies on, the
// short fields a node's metadata should carry and the links it should have.
// Reads fill it, the coverage measures it, and its gaps become questions.

import { kb_nodes } from "../../foundation/data/schema/tables/knowledge";

/** The node type of a rated value read from a document (a value with its unit
 *  and tolerance). Taken from the declared `kb_nodes.node_type` values, whose
 *  texts are stored and synced between computers and so never change. */
export const RATED_VALUE_TYPE = kb_nodes.columns.node_type.values![9];

export interface ContractField {
  key: string;
  label: string;
  required: boolean;
  list: boolean;
  /** Where in a document the value is usually found. */
  hint?: string;
}

export interface ContractRelation {
  linkType: string;
  /** "in": the other node points to this one; "out": this one points to the other. */
  direction: "in" | "out";
  otherTypes: readonly string[];
  required: boolean;
  label: string;
}

export interface NodeContract {
  priority: number;
  fields: readonly ContractField[];
  relations: readonly ContractRelation[];
}

const field = (key: string, label: string, options: { required?: boolean; list?: boolean; hint?: string } = {}): ContractField => ({
  key,
  label,
  required: options.required ?? false,
  list: options.list ?? false,
  ...(options.hint ? { hint: options.hint } : {}),
});

const relation = (
  linkType: string,
  direction: "in" | "out",
  otherTypes: readonly string[],
  label: string,
  required = false,
): ContractRelation => ({ linkType, direction, otherTypes, required, label });

/** In the order the reading guide lists them. */
export const INFORMATION_CONTRACT: Readonly<Record<string, NodeContract>> = {
  error_code: {
    priority: 10,
    fields: [
      field("symptom", "the symptom it shows", { required: true, hint: "error tables and troubleshooting chapters" }),
      field("remedy", "its remedy", { required: true, hint: "troubleshooting or corrective-action chapters" }),
      field("affected_subsystem", "which subsystem it affects"),
      field("signals_measured", "the signals to check", { list: true }),
    ],
    relations: [
      relation("causes", "in", ["component", "parameter", "signal"], "what causes it", true),
      relation("mitigates", "in", ["procedure"], "a procedure that mitigates it"),
    ],
  },
  troubleshooting: {
    priority: 9,
    fields: [
      field("symptom", "the symptom it addresses", { required: true }),
      field("checks", "the checks to perform", { required: true, list: true }),
      field("resolution", "the resolution when checks confirm"),
    ],
    relations: [relation("resolves", "out", ["error_code", "defect_class", "warning"], "which error or defect it resolves", true)],
  },
  procedure: {
    priority: 8,
    fields: [
      field("goal", "its goal", { required: true }),
      field("steps", "its steps", { required: true, list: true }),
      field("preconditions", "its preconditions", { list: true, hint: "the section preamble or safety notes" }),
      field("verification", "how to verify it worked"),
      field("effort", "how long it takes"),
      field("interlocks", "the interlocks it involves", { list: true, hint: "safety notes and the procedure preamble" }),
      field("downtime", "how long the machine is down"),
      field("performed_by", "who may perform it", { hint: "the procedure preamble or the qualification table" }),
      field("hazards", "the hazards it involves (high voltage, vacuum, venting, laser, chemicals)", { list: true, hint: "safety notes" }),
    ],
    relations: [relation("requires", "out", ["parameter", "component"], "what it requires")],
  },
  specification: {
    priority: 7,
    fields: [
      field("value", "its value", { required: true, hint: "spec tables and datasheets" }),
      field("unit", "its unit", { required: true }),
      field("tolerance", "its tolerance"),
      field("applies_to", "what it applies to", { required: true }),
      field("conditions", "the conditions it holds under"),
    ],
    relations: [],
  },
  parameter: {
    priority: 6,
    fields: [
      field("meaning", "what it means", { required: true }),
      field("range", "its valid range"),
      field("default", "its default value"),
      field("set_where", "where it is set"),
      field("affects", "what it affects"),
      field("governing_relation", "the relation that governs it", { hint: "theory and calibration chapters" }),
    ],
    relations: [relation("controls", "out", ["component", "signal", "sw_module"], "what it controls")],
  },
  component: {
    priority: 6,
    fields: [
      field("function", "its function", { required: true }),
      field("location", "where it sits in the machine"),
      field("interfaces", "what it interfaces with", { list: true }),
      field("failure_modes", "how it typically fails", { list: true, hint: "maintenance and troubleshooting chapters" }),
    ],
    relations: [relation("part_of", "out", ["subsystem", "component"], "which subsystem it belongs to")],
  },
  defect_class: {
    priority: 6,
    fields: [field("signature", "what it looks like", { required: true }), field("detection", "how it is detected")],
    relations: [relation("causes", "in", ["component", "parameter", "procedure"], "what causes it", true)],
  },
  warning: {
    priority: 5,
    fields: [
      field("condition", "the condition that triggers it", { required: true }),
      field("consequence", "what happens if ignored", { required: true }),
    ],
    relations: [relation("mitigates", "in", ["procedure"], "a procedure that mitigates it")],
  },
  signal: {
    priority: 5,
    fields: [
      field("meaning", "what it measures or carries", { required: true }),
      field("units", "its units"),
      field("nominal", "its nominal value"),
    ],
    relations: [],
  },
  sw_module: {
    priority: 4,
    fields: [
      field("function", "its function", { required: true }),
      field("inputs", "its inputs", { list: true }),
      field("outputs", "its outputs", { list: true }),
    ],
    relations: [],
  },
  subsystem: { priority: 3, fields: [field("function", "its function", { required: true })], relations: [] },
  figure: {
    priority: 4,
    fields: [
      field("caption", "its caption", { required: true }),
      field("what_it_shows", "what it shows", { required: true }),
      field("key_values", "the values readable from it", { list: true }),
    ],
    relations: [],
  },
  principle: {
    priority: 2,
    fields: [field("governing_relation", "its governing relation", { hint: "theory chapters" })],
    relations: [],
  },
  lesson: { priority: 2, fields: [], relations: [] },
  fact: { priority: 1, fields: [], relations: [] },
};

/** The fields every node type may carry when the pages restrict what they say. */
export const APPLICABILITY_KEYS = ["valid_generations", "valid_software_from", "valid_software_to", "valid_options"] as const;
export const APPLICABILITY_LIST_KEYS = new Set<string>(["valid_generations", "valid_options"]);

export const contractOf = (nodeType: string): NodeContract | undefined =>
  Object.prototype.hasOwnProperty.call(INFORMATION_CONTRACT, nodeType) ? INFORMATION_CONTRACT[nodeType] : undefined;

/** How a summary names a type in the plural. */
export const TYPE_PLURALS: Readonly<Record<string, string>> = {
  error_code: "error codes",
  troubleshooting: "troubleshooting entries",
  procedure: "procedures",
  specification: "specifications",
  parameter: "parameters",
  component: "components",
  defect_class: "defect classes",
  warning: "warnings",
  signal: "signals",
  sw_module: "software modules",
  subsystem: "subsystems",
};
