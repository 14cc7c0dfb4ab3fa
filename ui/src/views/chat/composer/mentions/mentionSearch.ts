// What "@" finds: up to five workspace files of the current space (folders
// skipped), five knowledge nodes and five cases whose titles hold the text.
// A source that fails counts as finding nothing.
import { rawQuery, spaceSql } from "../../../../foundation/data";
import type { Mention } from "../../../../foundation/stores/chatInputStore";
import { wsSearch } from "../../../../foundation/workspace";
import { containsPattern } from "../../../../assistant/caseSearch/likePattern";

export const MENTIONS_PER_KIND = 5;

async function workspaceFiles(query: string, spaceId: string): Promise<Mention[]> {
  const entries = await wsSearch(query, spaceId);
  return entries
    .filter((e) => !e.is_dir)
    .slice(0, MENTIONS_PER_KIND)
    .map((e) => ({ type: "workspace-file", id: e.path, title: e.name, subtitle: e.path }));
}

async function knowledgeNodes(query: string, spaceId: string): Promise<Mention[]> {
  const space = spaceSql("org_id", spaceId);
  const rows = await rawQuery(
    `SELECT id, title, node_type FROM kb_nodes WHERE ${space.sql} AND coalesce(status, '') <> 'archived' ` +
      "AND lower(title) LIKE ? ESCAPE '\\' ORDER BY julianday(updated_at) DESC LIMIT ?",
    [...space.params, containsPattern(query.toLowerCase()), MENTIONS_PER_KIND],
  );
  return rows.map(([id, title, type]) => ({ type: "kb-node", id: String(id), title: String(title ?? ""), subtitle: String(type ?? "") }));
}

async function cases(query: string, spaceId: string): Promise<Mention[]> {
  const space = spaceSql("org_id", spaceId);
  const rows = await rawQuery(
    `SELECT id, title, status FROM investigations WHERE ${space.sql} AND lower(title) LIKE ? ESCAPE '\\' ` +
      "ORDER BY julianday(updated_at) DESC LIMIT ?",
    [...space.params, containsPattern(query.toLowerCase()), MENTIONS_PER_KIND],
  );
  return rows.map(([id, title, status]) => ({ type: "investigation", id: String(id), title: String(title ?? ""), subtitle: String(status ?? "") }));
}

const quietly = (what: string, found: Promise<Mention[]>): Promise<Mention[]> =>
  found.catch((e) => {
    console.warn(`[chat] the ${what} could not be searched for a mention:`, e);
    return [];
  });

export async function searchMentions(query: string, spaceId: string): Promise<Mention[]> {
  const found = await Promise.all([
    quietly("workspace", workspaceFiles(query, spaceId)),
    quietly("knowledge", knowledgeNodes(query, spaceId)),
    quietly("cases", cases(query, spaceId)),
  ]);
  return found.flat().filter((m) => m.title.trim() !== "");
}
