// The failed lookups of the space as the quality page lists them: the newest
// 200 read, counted per tool, the newest 100 shown; and clearing them.
import { sql } from "kysely";

import { bridgeDb } from "../foundation/data";

export const MISSES_READ = 200;
export const MISSES_SHOWN = 100;

export interface LookupMiss {
  id: string;
  tool: string;
  kind: string;
  asked: string;
  message: string | null;
  createdAt: string;
}

export interface LookupMissList {
  /** "{tool} {n}" per tool over what was read, the most first. */
  counts: { tool: string; count: number }[];
  shown: LookupMiss[];
}

export const KIND_WORDS: Readonly<Record<string, string>> = { miss: "not found", empty: "nothing returned", error: "failed" };

export async function readLookupMisses(space: string): Promise<LookupMissList> {
  const rows = await bridgeDb
    .selectFrom("lookup_misses")
    .select(["id", "tool", "kind", "asked", "message", "created_at"])
    .where("org_id", "=", space)
    .orderBy(sql`julianday(created_at)`, "desc")
    .orderBy(sql`rowid`, "desc")
    .limit(MISSES_READ)
    .execute();
  const counts = new Map<string, number>();
  for (const r of rows) counts.set(r.tool ?? "", (counts.get(r.tool ?? "") ?? 0) + 1);
  return {
    counts: [...counts].map(([tool, count]) => ({ tool, count })).sort((a, b) => b.count - a.count || a.tool.localeCompare(b.tool)),
    shown: rows.slice(0, MISSES_SHOWN).map((r) => ({
      id: r.id,
      tool: r.tool ?? "",
      kind: r.kind ?? "",
      asked: r.asked ?? "",
      message: r.message ?? null,
      createdAt: r.created_at ?? "",
    })),
  };
}

export async function clearLookupMisses(space: string): Promise<void> {
  await bridgeDb.deleteFrom("lookup_misses").where("org_id", "=", space).execute();
}
