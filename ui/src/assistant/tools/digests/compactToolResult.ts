// The stored form of a tool message's answer: what the chat shows again
// (counts, titles, status, what it can open) and the digest that later turns
// send the model in place of the whole answer.
import type { ToolArtifact, ToolArtifactKind, ToolResult } from "../types";
import { clip, isRecord } from "./digestText";
import { digestToolResult } from "./digestToolResult";

const KEPT_MEMBERS = ["count", "opened", "document_id", "status", "title", "machine"] as const;
const ARTIFACT_KINDS = new Set<ToolArtifactKind>(["workspace_file", "kb_node", "kb_document", "case", "system_index", "figure"]);
export const STORED_ARTIFACTS_MAX = 8;
export const STORED_LABEL_MAX = 120;

export function compactToolResult(result: ToolResult): ToolResult {
  const { data } = result;
  if (data === undefined || (isRecord(data) && typeof data.api_digest === "string")) return result;
  const digest = result.success ? { api_digest: digestToolResult(result.toolName, data) } : {};
  if (Array.isArray(data)) return { ...result, data: { count: data.length, ...digest } };
  if (!isRecord(data)) return { ...result, data: digest };

  const kept: Record<string, unknown> = {};
  for (const key of KEPT_MEMBERS) if (data[key] !== undefined) kept[key] = data[key];
  const artifacts = storedArtifacts(data.artifacts);
  if (artifacts.length > 0) kept.artifacts = artifacts;
  return { ...result, data: { ...kept, ...digest } };
}

function storedArtifacts(value: unknown): ToolArtifact[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((a): a is ToolArtifact => isRecord(a) && ARTIFACT_KINDS.has(a.kind as ToolArtifactKind))
    .slice(0, STORED_ARTIFACTS_MAX)
    .map((a) => ({
      kind: a.kind,
      ...(typeof a.id === "string" ? { id: a.id } : {}),
      ...(typeof a.path === "string" ? { path: a.path } : {}),
      label: clip(a.label, STORED_LABEL_MAX),
    }));
}
