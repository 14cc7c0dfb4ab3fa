// What the knowledge tools read of a call's arguments, and the things their
// answers let the chat open.
import type { ToolArguments, ToolArtifact } from "../types";

/** A text argument trimmed; a number as its text; anything else "". */
export function argText(args: ToolArguments, name: string): string {
  const value = args[name];
  if (typeof value === "string") return value.trim();
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

export const nodeArtifact = (id: string, label: string): ToolArtifact => ({ kind: "kb_node", id, label });

/** The machine's System Index, opened at its section. */
export const indexArtifact = (equipmentKey: string, displayName: string): ToolArtifact => ({
  kind: "system_index",
  id: equipmentKey,
  label: `System Index: ${displayName || equipmentKey}`,
});
