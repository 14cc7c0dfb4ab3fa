// The check every call of the model passes before any handler sees it: the
// tool and every argument name must be declared, and each value must fit its
// parameter. The arguments are normalised in place (blank optional values
// dropped, booleans and object lists parsed from text), so the approval card
// and the handler see the same values.
import { findToolDefinition } from "../declarations/toolDefinitions";
import type { ToolArguments, ToolCall, ToolDefinition, ToolParameter } from "../types";

/** Calls of retired tools answer with what to use instead. */
const RETIRED_TOOLS: Readonly<Record<string, string>> = {
  add_verified_fact:
    "add_verified_fact was retired; use record_to_knowledge_base with the fact composed as a short markdown document (it also links the fact into existing knowledge).",
};

export type ToolCallValidation = { definition: ToolDefinition } | { error: string };

export function validateToolCall(call: ToolCall): ToolCallValidation {
  const definition = findToolDefinition(call.name);
  if (!definition) {
    return { error: Object.hasOwn(RETIRED_TOOLS, call.name) ? RETIRED_TOOLS[call.name] : `Unknown tool: ${call.name}` };
  }
  const problem = checkArguments(definition, call.arguments);
  return problem ? { error: problem } : { definition };
}

/** The first problem of the arguments against a declaration, normalising them on the way. */
export function checkArguments(definition: ToolDefinition, args: ToolArguments): string | null {
  if (!isPlainObject(args)) return "The arguments must be a JSON object.";

  const declared = new Set(definition.parameters.map((p) => p.name));
  const unknown = Object.keys(args).filter((key) => !declared.has(key));
  if (unknown.length > 0) {
    const accepted = definition.parameters.map((p) => p.name).join(", ");
    return `Unknown parameter(s): ${unknown.join(", ")}. This tool accepts: ${accepted}`;
  }

  for (const parameter of definition.parameters) {
    const problem = normaliseArgument(args, parameter);
    if (problem) return problem;
  }
  return null;
}

/** Checks one argument and rewrites it to its normal form; answers the problem's text, if any. */
function normaliseArgument(args: ToolArguments, parameter: ToolParameter): string | null {
  const { name } = parameter;
  const value = args[name];
  if (isAbsent(value)) {
    if (parameter.required) return `Missing required parameter: ${name}`;
    // Dropped so that a handler's "not given" is one case, never blank text or null.
    if (Object.hasOwn(args, name)) delete args[name];
    return null;
  }

  switch (parameter.type) {
    case "number": {
      const number = asFiniteNumber(value);
      if (number === null) return `Parameter ${name} must be a number, got "${shownValue(value)}"`;
      args[name] = number;
      break;
    }
    case "boolean": {
      const flag = asBoolean(value);
      if (flag === null) return `Parameter ${name} must be true or false`;
      args[name] = flag;
      break;
    }
    case "object[]": {
      let list = value;
      if (typeof value === "string") {
        try {
          list = JSON.parse(value);
        } catch {
          return `Parameter ${name} must be a JSON array`;
        }
      }
      if (!Array.isArray(list) || !list.every(isPlainObject)) return `Parameter ${name} must be an array of objects`;
      for (const item of list) dropPrototypeKeys(item);
      args[name] = list;
      break;
    }
    case "string[]": {
      if (!Array.isArray(value) || !value.every((v) => typeof v === "string")) {
        return `Parameter ${name} must be a list of texts`;
      }
      break;
    }
    case "string":
      args[name] = asText(name, value);
      break;
  }

  const allowed = parameter.enum ?? [];
  if (allowed.length > 0 && !allowed.includes(args[name] as string)) {
    return `Parameter ${name} must be one of: ${allowed.join(", ")} (got "${shownValue(value)}")`;
  }
  return null;
}

/**
 * Handlers read a text parameter as text: a number or flag becomes its text, a
 * structure for a "…_json" parameter its JSON, a list of plain values the
 * values joined by ", " (the form the list parameters take), any other
 * structure its JSON.
 */
function asText(name: string, value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  const plainList = Array.isArray(value) && value.every((v) => ["string", "number", "boolean"].includes(typeof v));
  if (plainList && !name.endsWith("_json")) return value.map(String).join(", ");
  return JSON.stringify(value);
}

function isAbsent(value: unknown): boolean {
  return value === undefined || value === null || (typeof value === "string" && value.trim() === "");
}

function asFiniteNumber(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string") {
    const number = Number(value.trim());
    return Number.isFinite(number) ? number : null;
  }
  return null;
}

function asBoolean(value: unknown): boolean | null {
  if (typeof value === "boolean") return value;
  if (typeof value !== "string") return null;
  const text = value.trim().toLowerCase();
  return text === "true" ? true : text === "false" ? false : null;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** An item's own "__proto__" key would reset the prototype of any object it is copied into. */
function dropPrototypeKeys(item: Record<string, unknown>): void {
  if (Object.hasOwn(item, "__proto__")) delete item["__proto__"];
}

function shownValue(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return JSON.stringify(value) ?? String(value);
}
