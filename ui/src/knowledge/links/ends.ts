// Link ends as the rules see them, and whether a link stays within a machine.
import { sql } from "kysely";

import { bridgeDb } from "../../foundation/data";
import { chunks } from "../text";
import type { JudgedNode } from "./wordClasses";

export interface LinkEnd extends JudgedNode {
  id: string;
  /** The machine of the node's document, or null. */
  machine: string | null;
}

/** The ends that exist, by id; the content is cut to its first 600 characters. */
export async function loadEnds(ids: readonly string[]): Promise<Map<string, LinkEnd>> {
  const ends = new Map<string, LinkEnd>();
  for (const part of chunks([...new Set(ids)], 400)) {
    const rows = await bridgeDb
      .selectFrom("kb_nodes as n")
      .leftJoin("kb_documents as d", "d.id", "n.document_id")
      .select(["n.id", "n.node_type", "n.title", sql<string>`substr(n.content, 1, 600)`.as("opening"), "d.equipment_key"])
      .where("n.id", "in", part)
      .execute();
    for (const r of rows)
      ends.set(r.id, {
        id: r.id,
        node_type: r.node_type ?? "",
        title: r.title ?? "",
        content: r.opening ?? "",
        machine: r.equipment_key ?? null,
      });
  }
  return ends;
}

/** Null without a scope; else whether either end has no machine or a machine within the scope. */
export function inScope(scope: ReadonlySet<string> | null, source: LinkEnd, target: LinkEnd): boolean | null {
  if (!scope) return null;
  if (source.machine === null || target.machine === null) return true;
  return scope.has(source.machine) || scope.has(target.machine);
}
