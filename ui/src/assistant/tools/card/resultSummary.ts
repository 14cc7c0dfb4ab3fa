// The short summary a finished tool message shows between its verb and how it ended.
import type { ToolResult } from "../types";

export function resultSummary(result: ToolResult | undefined): string | null {
  const data = result?.data;
  if (Array.isArray(data)) return `${data.length} results`;
  if (data === null || typeof data !== "object") return null;
  const answer = data as Record<string, unknown>;
  if (typeof answer.status_line === "string" && answer.status_line.trim() !== "") return answer.status_line;
  if (typeof answer.count === "number") return `${answer.count} results`;
  if (answer.opened) return "Opened";
  return null;
}
