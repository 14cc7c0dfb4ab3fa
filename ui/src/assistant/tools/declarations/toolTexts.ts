// What the model is told about each tool: its description and the text of each
// parameter (with allowed values and the item fields of object lists). The
// registry joins these texts to its declarations by tool and parameter name.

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

export const TOOL_TEXTS: Readonly<Record<string, ToolText>> = {};
