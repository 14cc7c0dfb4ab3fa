// After a read: links whose ends were known only by title are resolved to
// nodes (those of the document's machine first), and nodes whose text names
// another node's title get a "references" link to it.
import { sql } from "kysely";

import { bridgeDb, inSpace, nowIso } from "../../foundation/data";
import { machineScope } from "../families";
import { insertLinkOnce } from "./linkRows";
import { writeCheckedLink } from "./writeCheckedLink";

const MENTION_LINKS_PER_NODE = 20;
const GENERIC_TITLES = new Set([
  "error", "errors", "warning", "warnings", "system", "systems", "software", "hardware", "settings", "setting",
  "overview", "introduction", "general", "safety", "notes", "note", "specification", "specifications", "procedure",
  "procedures", "maintenance", "operation", "parameters", "parameter",
]);

interface Candidate {
  id: string;
  title: string;
  inMachine: boolean;
}

const titleKey = (title: string | null) => (title ?? "").trim().toLowerCase();

async function candidates(orgId: string, scope: ReadonlySet<string> | null): Promise<Candidate[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .leftJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["n.id", "n.title", "d.equipment_key"])
    .where((eb) => inSpace(eb, "n.org_id", orgId))
    .where("n.merged_into", "is", null)
    .where("n.node_type", "<>", "expert_statement")
    // Oldest first by the instant: a column holds both timestamp forms.
    .orderBy(sql`julianday(n.created_at)`)
    .orderBy("n.created_at")
    .orderBy("n.id")
    .execute();
  const all = rows.map((r) => ({
    id: r.id,
    title: titleKey(r.title),
    inMachine: !scope || !r.equipment_key || scope.has(r.equipment_key),
  }));
  return [...all.filter((c) => c.inMachine), ...all.filter((c) => !c.inMachine)];
}

/** The first candidate of each title wins, so the machine's own nodes win. */
function byTitle(list: readonly Candidate[]): Map<string, Candidate> {
  const map = new Map<string, Candidate>();
  for (const c of list) if (!map.has(c.title)) map.set(c.title, c);
  return map;
}

async function resolvePending(
  orgId: string,
  documentId: string,
  titles: ReadonlyMap<string, Candidate>,
  scope: ReadonlySet<string> | null,
): Promise<number> {
  const pending = await bridgeDb
    .selectFrom("pending_kb_links")
    .select(["id", "source_title", "target_title", "link_type", "section"])
    .where("document_id", "=", documentId)
    .where("org_id", "=", orgId)
    .where("resolved_at", "is", null)
    .orderBy("created_at")
    .orderBy("id")
    .execute();
  let resolved = 0;
  for (const p of pending) {
    const source = titles.get(titleKey(p.source_title));
    const target = titles.get(titleKey(p.target_title));
    if (!source || !target) continue;
    await writeCheckedLink({
      sourceId: source.id,
      targetId: target.id,
      type: p.link_type ?? "related",
      description: `From ${p.section || "document"} (cross-section)`,
      origin: "resolver",
      scope,
      documentId,
    });
    // Resolved whether or not the rules let the link through: asking again would give the same answer.
    await bridgeDb.updateTable("pending_kb_links").set({ resolved_at: nowIso() }).where("id", "=", p.id).execute();
    resolved++;
  }
  return resolved;
}

async function addMentionLinks(documentId: string, titles: ReadonlyMap<string, Candidate>): Promise<number> {
  const mentionable = [...titles.values()].filter(
    (c) => c.inMachine && c.title.length >= 5 && !GENERIC_TITLES.has(c.title),
  );
  if (mentionable.length === 0) return 0;
  const nodes = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "content"])
    .where("document_id", "=", documentId)
    .where("merged_into", "is", null)
    .orderBy("created_at")
    .orderBy("id")
    .execute();
  let added = 0;
  for (const node of nodes) {
    const existing = await bridgeDb
      .selectFrom("kb_links")
      .select("target_node_id")
      .where("source_node_id", "=", node.id)
      .where("link_type", "=", "references")
      .execute();
    const linked = new Set(existing.map((l) => l.target_node_id));
    let count = existing.length;
    const text = (node.content ?? "").toLowerCase();
    for (const c of mentionable) {
      if (count >= MENTION_LINKS_PER_NODE) break;
      if (c.id === node.id || linked.has(c.id) || !text.includes(c.title)) continue;
      const written = await insertLinkOnce({
        sourceId: node.id,
        targetId: c.id,
        type: "references",
        origin: "resolver",
        description: "Title mentioned in content",
        documentId,
      });
      linked.add(c.id);
      if (written) {
        count++;
        added++;
      }
    }
  }
  return added;
}

export interface DocumentLinkResolution {
  resolvedPending: number;
  mentionLinks: number;
}

export async function resolveDocumentLinks(documentId: string, orgId: string): Promise<DocumentLinkResolution> {
  const doc = await bridgeDb.selectFrom("kb_documents").select("equipment_key").where("id", "=", documentId).executeTakeFirst();
  const scope = await machineScope(orgId, doc?.equipment_key ?? null);
  const titles = byTitle(await candidates(orgId, scope));
  const resolvedPending = await resolvePending(orgId, documentId, titles, scope);
  const mentionLinks = await addMentionLinks(documentId, titles);
  return { resolvedPending, mentionLinks };
}
