// The node types a reading writes; anything else the model names is mapped
// onto one of them before it reaches a row.
import type { Insertable } from "kysely";

import type { Database } from "../../../foundation/data";
import { EXTRACTED_NODE_TYPES } from "../calls/vocabularies";

export type StoredNodeType = NonNullable<Insertable<Database["kb_nodes"]>["node_type"]>;
export type ContentFormat = NonNullable<Insertable<Database["kb_nodes"]>["content_format"]>;

export const KNOWN_NODE_TYPES: ReadonlySet<string> = new Set<string>([...EXTRACTED_NODE_TYPES, "figure"]);

export const knownTypeOr = (type: unknown, fallback: StoredNodeType): StoredNodeType =>
  typeof type === "string" && KNOWN_NODE_TYPES.has(type) ? (type as StoredNodeType) : fallback;

/** A model's confidence as a number in 0..1 (`fallback` when it gave none). */
export function clampedConfidence(value: unknown, fallback: number): number {
  const n = typeof value === "number" && Number.isFinite(value) ? value : fallback;
  return Math.min(1, Math.max(0, n));
}
