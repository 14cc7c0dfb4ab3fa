// The tool list the model is sent: every declaration as a JSON schema of its
// input, in the registry's order, the last one marked for the one-hour cache
// so that the whole list is part of the cached prompt prefix.
import type { ModelTool } from "../../../model";
import { TOOL_DEFINITIONS } from "../declarations/toolDefinitions";
import type { ToolDefinition, ToolParameter } from "../types";

export interface ToolCacheMark {
  type: "ephemeral";
  ttl: "1h";
}

export interface ModelToolSchema extends ModelTool {
  input_schema: {
    type: "object";
    properties: Record<string, Record<string, unknown>>;
    required: string[];
  };
  cache_control?: ToolCacheMark;
}

/** The model's tools; run_command only while the user allows commands to run. */
export function toolSchemasForModel(runCommands: boolean): ModelToolSchema[] {
  const schemas = TOOL_DEFINITIONS.filter((d) => runCommands || d.name !== "run_command").map(toolSchema);
  const last = schemas.length - 1;
  if (last >= 0) schemas[last] = { ...schemas[last], cache_control: { type: "ephemeral", ttl: "1h" } };
  return schemas;
}

export function toolSchema(definition: ToolDefinition): ModelToolSchema {
  const properties: Record<string, Record<string, unknown>> = {};
  for (const parameter of definition.parameters) properties[parameter.name] = parameterSchema(parameter);
  return {
    name: definition.name,
    description: definition.description,
    input_schema: {
      type: "object",
      properties,
      required: definition.parameters.filter((p) => p.required).map((p) => p.name),
    },
  };
}

function parameterSchema(parameter: ToolParameter): Record<string, unknown> {
  const schema: Record<string, unknown> = { ...typeSchema(parameter), description: parameter.description };
  if (parameter.enum && parameter.enum.length > 0) schema.enum = [...parameter.enum];
  return schema;
}

function typeSchema(parameter: ToolParameter): Record<string, unknown> {
  switch (parameter.type) {
    case "number":
      return { type: "number" };
    case "boolean":
      return { type: "boolean" };
    case "string[]":
      return { type: "array", items: { type: "string" } };
    case "object[]": {
      const properties: Record<string, { type: string; description: string }> = {};
      for (const [name, field] of Object.entries(parameter.items?.properties ?? {})) {
        properties[name] = { type: field.type, description: field.description };
      }
      return { type: "array", items: { type: "object", properties, required: [...(parameter.items?.required ?? [])] } };
    }
    default:
      return { type: "string" };
  }
}
