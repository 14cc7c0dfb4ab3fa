// Links a reading could only name by title, written now that both ends are
// known by a title or an alias somewhere in the organisation.
import { bridgeDb, nowIso } from "../../foundation/data";
import { writeCheckedLink } from "../links";
import { textOf } from "../text";
import { organisationTitles, titleKey } from "./consolidationNodes";
import type { RunContext } from "./runContext";

async function pendingLinks(orgId: string, equipmentKey: string) {
  return bridgeDb
    .selectFrom("pending_kb_links as p")
    .innerJoin("kb_documents as d", "d.id", "p.document_id")
    .select(["p.id", "p.document_id", "p.source_title", "p.target_title", "p.link_type", "p.section"])
    .where("p.org_id", "=", orgId)
    .where("d.equipment_key", "=", equipmentKey)
    .where("p.resolved_at", "is", null)
    .orderBy("p.created_at")
    .orderBy("p.id")
    .execute();
}

export async function resolvePhase(ctx: RunContext): Promise<void> {
  const pending = await pendingLinks(ctx.orgId, ctx.equipmentKey);
  if (pending.length === 0) return;
  const byTitle = new Map<string, string>();
  for (const node of await organisationTitles(ctx.orgId)) {
    for (const name of [node.title, ...node.aliases.map(textOf)]) {
      const key = titleKey(name);
      if (key !== "" && !byTitle.has(key)) byTitle.set(key, node.id);
    }
  }
  for (const p of pending) {
    const source = byTitle.get(titleKey(p.source_title ?? ""));
    const target = byTitle.get(titleKey(p.target_title ?? ""));
    if (!source || !target) continue;
    const write = await writeCheckedLink({
      sourceId: source,
      targetId: target,
      type: p.link_type ?? "related",
      description: `From ${p.section || "document"} (cross-section)`,
      origin: "resolver",
      scope: ctx.scope,
      documentId: p.document_id,
    });
    if (write.written) ctx.stats.links++;
    await bridgeDb.updateTable("pending_kb_links").set({ resolved_at: nowIso() }).where("id", "=", p.id).execute();
  }
}
