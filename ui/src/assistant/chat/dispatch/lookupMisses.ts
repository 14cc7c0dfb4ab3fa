// What the assistant looked for and did not find, for the knowledge quality
// page: a failed look-up, a name that matched only close names, and a search
// that came back empty. Each space keeps its newest 1,000 rows; a failure to
// record is ignored, since the answer does not depend on it.
import { sql } from "kysely";

import { bridgeDb, newId, nowIso } from "../../../foundation/data";
import type { ToolArguments, ToolResult } from "../../tools/types";

export const LOOKUP_MISSES_KEPT = 1000;
const ASKED_MAX = 200;
const MESSAGE_MAX = 300;

const LOOKUP_TOOLS = new Set([
  "get_kb_node_detail",
  "get_index_area",
  "get_document_map",
  "read_document_region",
  "search_kb",
  "search_materials",
  "search_workspace",
  "search_investigations",
  "find_related",
  "traverse_causal",
  "find_path",
]);

const MISS_WORDS = /no kb node found|no entity matching|no node is named|meanings in this knowledge base|no area|not found|no document/i;

export type LookupMissKind = "miss" | "empty" | "error";

interface Miss {
  kind: LookupMissKind;
  message: string;
}

type Data = Record<string, unknown>;
const isRecord = (v: unknown): v is Data => v !== null && typeof v === "object" && !Array.isArray(v);
const emptyList = (v: unknown) => !Array.isArray(v) || v.length === 0;
const noteOf = (data: unknown) => (isRecord(data) && typeof data.note === "string" ? data.note : "");

/** An answer that found nothing, by tool. */
const EMPTY: Readonly<Record<string, (data: unknown) => boolean>> = {
  search_materials: (d) =>
    isRecord(d) &&
    emptyList(d.results) &&
    emptyList(d.document_sections) &&
    emptyList(d.knowledge) &&
    emptyList(d.past_cases) &&
    emptyList(d.sections),
  search_kb: (d) => (Array.isArray(d) ? d.length === 0 : isRecord(d) && emptyList(d.results)),
  search_workspace: (d) => isRecord(d) && d.count === 0,
  search_investigations: (d) => isRecord(d) && emptyList(d.cases),
  find_related: (d) => isRecord(d) && emptyList(d.relations),
  traverse_causal: (d) => isRecord(d) && emptyList(d.chains),
  find_path: (d) => isRecord(d) && (d.path === null || d.path === undefined),
};

/** The nodes of a detail answer when every one of them is only a close name. */
function onlyCloseNames(data: unknown): string[] | null {
  const nodes = Array.isArray(data) ? data : isRecord(data) && Array.isArray(data.nodes) ? data.nodes : [];
  if (nodes.length === 0) return null;
  const close = nodes.every((n) => isRecord(n) && typeof n.match === "string" && n.match.startsWith("closest"));
  return close ? nodes.map((n) => String((n as Data).title ?? "")) : null;
}

function missOf(toolName: string, result: ToolResult): Miss | null {
  if (!result.success) {
    const error = result.error ?? "";
    if (/map_mechanisms/i.test(error)) return null;
    return { kind: MISS_WORDS.test(error) ? "miss" : "error", message: error };
  }
  if (result.confirmation) return null;
  if (toolName === "get_kb_node_detail") {
    const titles = onlyCloseNames(result.data);
    return titles ? { kind: "miss", message: `only close names: ${titles.join("; ")}` } : null;
  }
  const empty = EMPTY[toolName];
  return empty && empty(result.data) ? { kind: "empty", message: noteOf(result.data) } : null;
}

const ASKED_KEYS = ["query", "title", "name", "entity", "area", "area_id", "document", "document_name", "path"] as const;

const present = (v: unknown) => v !== undefined && v !== null && v !== "";

/** What was asked: the two ends of a path, else the first named argument, else all of them. */
export function askedOf(args: ToolArguments): string {
  const from = present(args.from) ? args.from : args.from_entity;
  const to = present(args.to) ? args.to : args.to_entity;
  let asked: string;
  if (present(from) && present(to)) asked = `${String(from)}->${String(to)}`;
  else {
    const key = ASKED_KEYS.find((k) => present(args[k]));
    asked = key ? String(args[key]) : JSON.stringify(args);
  }
  return asked.slice(0, ASKED_MAX);
}

export async function recordLookupMiss(orgId: string, toolName: string, args: ToolArguments, result: ToolResult): Promise<void> {
  if (!LOOKUP_TOOLS.has(toolName) || !orgId) return;
  const miss = missOf(toolName, result);
  if (!miss) return;
  try {
    await bridgeDb
      .insertInto("lookup_misses")
      .values({
        id: newId(),
        org_id: orgId,
        tool: toolName,
        asked: askedOf(args),
        kind: miss.kind,
        message: miss.message.slice(0, MESSAGE_MAX),
        created_at: nowIso(),
      })
      .execute();
    const newest = bridgeDb
      .selectFrom("lookup_misses")
      .select(sql<number>`rowid`.as("row"))
      .where("org_id", "=", orgId)
      .orderBy("created_at", "desc")
      .orderBy(sql`rowid`, "desc")
      .limit(LOOKUP_MISSES_KEPT);
    await bridgeDb.deleteFrom("lookup_misses").where("org_id", "=", orgId).where(sql`rowid`, "not in", newest).execute();
  } catch (e) {
    console.warn("[Zelt Chat] a lookup miss could not be recorded", e);
  }
}
