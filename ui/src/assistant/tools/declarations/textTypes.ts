// The shape of what the model is told about a tool: its description and, by
// parameter name, each parameter's text, allowed values and, for a list of
// objects, the item fields.

export interface ToolItemFieldText {
  type: "string" | "number" | "boolean";
  description: string;
}

export interface ToolParameterText {
  description: string;
  enum?: readonly string[];
  items?: {
    properties: Readonly<Record<string, ToolItemFieldText>>;
    required: readonly string[];
  };
}

export interface ToolText {
  description: string;
  parameters: Readonly<Record<string, ToolParameterText>>;
}
