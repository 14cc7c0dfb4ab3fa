// The one starter question of an empty chat, chosen by what the space holds:
// a registered machine with an error code, a machine with a fair amount of
// knowledge, any knowledge at all, or nothing to ask about yet.
import { rawQuery, spaceSql } from "../../../foundation/data";

export interface StarterFacts {
  /** The newest registered machine's name. */
  machine: string | null;
  /** The newest error code's title. */
  errorCode: string | null;
  /** Knowledge nodes that are not archived. */
  nodeCount: number;
}

export const BRIEFING_NODES = 15;

export function starterQuestion({ machine, errorCode, nodeCount }: StarterFacts): string | null {
  if (machine && errorCode) return `What are the likely causes of ${errorCode} on the ${machine}?`;
  if (machine && nodeCount >= BRIEFING_NODES)
    return `Summarize the biggest failure risks on the ${machine} and save a one-page briefing I can share.`;
  if (nodeCount > 0) return "What is in what I gave you so far, and what should I add next?";
  return null;
}

const LIVE_NODE = "coalesce(status, '') <> 'archived' AND merged_into IS NULL";

export async function readStarterFacts(spaceId: string): Promise<StarterFacts> {
  const machines = spaceSql("org_id", spaceId);
  const nodes = spaceSql("org_id", spaceId);
  const [machine, errorCode, count] = await Promise.all([
    rawQuery(
      `SELECT display_name FROM equipment_registry WHERE ${machines.sql} AND trim(coalesce(display_name, '')) <> '' ` +
        "ORDER BY julianday(created_at) DESC LIMIT 1",
      machines.params,
    ),
    rawQuery(
      `SELECT title FROM kb_nodes WHERE ${nodes.sql} AND node_type = 'error_code' AND ${LIVE_NODE} ` +
        "AND trim(coalesce(title, '')) <> '' ORDER BY julianday(created_at) DESC LIMIT 1",
      nodes.params,
    ),
    rawQuery(`SELECT count(*) FROM kb_nodes WHERE ${nodes.sql} AND ${LIVE_NODE}`, nodes.params),
  ]);
  const textOf = (rows: unknown[][]): string | null => (typeof rows[0]?.[0] === "string" ? (rows[0][0] as string).trim() : null);
  return { machine: textOf(machine), errorCode: textOf(errorCode), nodeCount: Number(count[0]?.[0] ?? 0) || 0 };
}
