// A node as the consolidation calls show it to the model, and the survivor of
// a merge.
import { validForLine, validForOf } from "../families";
import { cut } from "../text";

export interface ConsolidationNode {
  id: string;
  title: string;
  node_type: string;
  content: string;
  metadata: unknown;
  verified: boolean;
  spine_slot_id: string | null;
}

export interface NodeDigest {
  id: string;
  title: string;
  type: string;
  excerpt: string;
  area: string | null;
  valid_for?: string;
}

export function nodeDigest(node: ConsolidationNode, slotPaths: ReadonlyMap<string, string>): NodeDigest {
  const vf = validForOf(node.metadata);
  return {
    id: node.id,
    title: node.title,
    type: node.node_type,
    excerpt: cut(node.content, 220),
    area: (node.spine_slot_id && slotPaths.get(node.spine_slot_id)) || null,
    ...(vf ? { valid_for: validForLine(vf) } : {}),
  };
}

/** A user-verified node survives an unverified one; else the model's choice. */
export function chooseCanonical<T extends { verified: boolean }>(a: T, b: T, choice: string | null | undefined): { canonical: T; duplicate: T } {
  if (a.verified !== b.verified) return a.verified ? { canonical: a, duplicate: b } : { canonical: b, duplicate: a };
  return choice === "b" ? { canonical: b, duplicate: a } : { canonical: a, duplicate: b };
}
