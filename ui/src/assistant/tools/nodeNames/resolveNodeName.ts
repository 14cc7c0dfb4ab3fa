// Finding the knowledge node a name means, for the tools that take a node by
// name: by id, by exact title or alias within the machine in scope, else by
// search. Nodes merged away, archived, or superseded by a live correction are
// never taken. Every value is bound; full-text terms are quoted.
import { ftsSearch, ftsTerms, rawQuery, spaceSql, type RawRow } from "../../../foundation/data";
import { machineScopeKeys } from "../../../knowledge/families";
import { getSlotPaths } from "../../../knowledge/spine";
import {
  decide,
  decideAmongSearchHits,
  unresolved,
  type NamedNode,
  type NodeResolution,
} from "./nodeResolution";

export interface ResolveNodeOptions {
  /** The machine in scope: its own nodes, its family's, then the rest. */
  equipmentKey?: string | null;
  /** Take the closest name when nothing is named exactly so. */
  allowClosest?: boolean;
}

const EXACT_MAX = 20;
const SEARCH_MAX = 5;

const NODE_COLUMNS =
  "n.id, n.title, n.node_type, n.spine_slot_id, " +
  "COALESCE(d.equipment_key, CASE WHEN json_valid(n.metadata) THEN json_extract(n.metadata, '$.equipment_key') END, s.equipment_key), " +
  "n.verified_by_user, n.confidence";
const NODE_JOINS =
  "LEFT JOIN kb_documents d ON d.id = n.document_id LEFT JOIN spine_slots s ON s.id = n.spine_slot_id";
const LIVE =
  "n.merged_into IS NULL AND COALESCE(n.status, '') <> 'archived' AND NOT EXISTS (" +
  "SELECT 1 FROM kb_links l JOIN kb_nodes newer ON newer.id = l.source_node_id " +
  "WHERE l.target_node_id = n.id AND l.link_type = 'supersedes' AND COALESCE(newer.status, '') <> 'archived')";
const BEST_FIRST = "ORDER BY n.verified_by_user DESC, COALESCE(n.confidence, 0) DESC, length(n.title) ASC";

interface Lookup {
  orgId: string;
  areas: Map<string, string>;
  machineNames: Map<string, string>;
}

export async function resolveNodeName(
  orgId: string,
  name: string,
  options: ResolveNodeOptions = {},
): Promise<NodeResolution> {
  const wanted = name.trim();
  if (wanted === "") return unresolved(wanted);
  const [areas, machineNames, scopeKeys] = await Promise.all([
    getSlotPaths(orgId),
    machineDisplayNames(orgId),
    options.equipmentKey ? machineScopeKeys(orgId, options.equipmentKey) : Promise.resolve([]),
  ]);
  const lookup: Lookup = { orgId, areas, machineNames };

  const [byId] = await nodesWhere(lookup, "n.id = ?", [wanted], "", 1);
  if (byId) return { ...unresolved(wanted), node: byId, match: "id" };

  const titled = await nodesWhere(lookup, `${LIVE} AND lower(trim(n.title)) = lower(?)`, [wanted], BEST_FIRST, EXACT_MAX);
  if (titled.length > 0) return decide(wanted, titled, scopeKeys, "title");

  const aliased = await nodesWhere(
    lookup,
    `${LIVE} AND EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(n.aliases) THEN n.aliases ELSE '[]' END) ` +
      "WHERE lower(trim(value)) = lower(?))",
    [wanted],
    BEST_FIRST,
    EXACT_MAX,
  );
  if (aliased.length > 0) return decide(wanted, aliased, scopeKeys, "alias");

  const [searched, containing] = await Promise.all([
    searchedNodes(lookup, wanted),
    nodesWhere(
      lookup,
      `${LIVE} AND instr(lower(n.title), lower(?)) > 0`,
      [wanted],
      "ORDER BY length(n.title) ASC, n.verified_by_user DESC",
      SEARCH_MAX,
    ),
  ]);
  return decideAmongSearchHits(wanted, searched, containing, scopeKeys, options.allowClosest === true);
}

async function machineDisplayNames(orgId: string): Promise<Map<string, string>> {
  const space = spaceSql("org_id", orgId);
  const rows = await rawQuery(`SELECT equipment_key, display_name FROM equipment_registry WHERE ${space.sql}`, space.params);
  const names = new Map<string, string>();
  for (const [key, display] of rows) {
    if (typeof key === "string" && key !== "") names.set(key, typeof display === "string" && display.trim() ? display : key);
  }
  return names;
}

/** Nodes of the space meeting `condition` (constant SQL of this file, its values bound). */
async function nodesWhere(
  lookup: Lookup,
  condition: string,
  params: readonly unknown[],
  order: string,
  limit: number,
): Promise<NamedNode[]> {
  const space = spaceSql("n.org_id", lookup.orgId);
  const rows = await rawQuery(
    `SELECT ${NODE_COLUMNS} FROM kb_nodes n ${NODE_JOINS} WHERE ${space.sql} AND ${condition} ${order} LIMIT ?`,
    [...space.params, ...params, limit],
  );
  return rows.map((row) => namedNode(row, lookup));
}

/** The best full-text matches: the first words as quoted prefix terms, all of them, then any. */
async function searchedNodes(lookup: Lookup, name: string): Promise<NamedNode[]> {
  const terms = ftsTerms(name, true);
  const space = spaceSql("n.org_id", lookup.orgId);
  const rows = await ftsSearch(
    `SELECT ${NODE_COLUMNS} FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid ${NODE_JOINS} ` +
      `WHERE kb_nodes_fts MATCH ? AND ${space.sql} AND ${LIVE} ORDER BY kb_nodes_fts.rank LIMIT ?`,
    terms,
    [...space.params, SEARCH_MAX],
  );
  return rows.map((row) => namedNode(row, lookup));
}

function namedNode(row: RawRow, lookup: Lookup): NamedNode {
  const [id, title, nodeType, slotId, machine, verified, confidence] = row;
  const key = typeof machine === "string" && machine !== "" ? machine : null;
  return {
    id: String(id),
    title: typeof title === "string" ? title : "",
    nodeType: typeof nodeType === "string" ? nodeType : "",
    machine: key,
    machineName: key ? (lookup.machineNames.get(key) ?? null) : null,
    area: typeof slotId === "string" ? (lookup.areas.get(slotId) ?? null) : null,
    verified: verified === 1 || verified === true,
    confidence: typeof confidence === "number" ? confidence : 0,
  };
}
