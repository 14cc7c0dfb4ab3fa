// The two answer functions every handler builds its answer with.
import type { ToolResult } from "./types";

export function toolSuccess(toolName: string, data: unknown): ToolResult {
  return { toolName, success: true, data };
}

export function toolFailure(toolName: string, error: string): ToolResult {
  return { toolName, success: false, error };
}
