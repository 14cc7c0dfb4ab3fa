// A machine's nodes as the contract measures them: those of its family's
// documents, with every link counted by type and direction.
import { bridgeDb, inSpace } from "../../foundation/data";
import { machineScopeKeys } from "../families";
import { chunks } from "../text";
import type { ContractNode } from "./completeness";

export async function machineContractNodes(orgId: string, machineKey: string): Promise<ContractNode[]> {
  const keys = await machineScopeKeys(orgId, machineKey);
  if (keys.length === 0) return [];
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .innerJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["n.id", "n.title", "n.node_type", "n.spine_slot_id", "n.metadata"])
    .where((eb) => inSpace(eb, "d.org_id", orgId))
    .where("d.equipment_key", "in", keys)
    .where("n.merged_into", "is", null)
    .where("n.node_type", "<>", "section")
    .where("n.status", "<>", "archived")
    .orderBy("n.created_at")
    .orderBy("n.id")
    .execute();
  const nodes = new Map<string, ContractNode & { links: ContractNode["links"][number][] }>();
  for (const r of rows)
    nodes.set(r.id, {
      id: r.id,
      title: r.title ?? "",
      nodeType: r.node_type ?? "",
      spineSlotId: r.spine_slot_id ?? null,
      metadata: r.metadata ?? {},
      links: [],
      degree: 0,
    });
  for (const ids of chunks([...nodes.keys()], 400)) {
    const outgoing = await bridgeDb.selectFrom("kb_links").select(["source_node_id", "link_type"]).where("source_node_id", "in", ids).execute();
    const incoming = await bridgeDb.selectFrom("kb_links").select(["target_node_id", "link_type"]).where("target_node_id", "in", ids).execute();
    for (const l of outgoing) {
      const n = nodes.get(l.source_node_id ?? "");
      if (!n) continue;
      n.links.push({ linkType: l.link_type ?? "", direction: "out" });
      n.degree++;
    }
    for (const l of incoming) {
      const n = nodes.get(l.target_node_id ?? "");
      if (!n) continue;
      n.links.push({ linkType: l.link_type ?? "", direction: "in" });
      n.degree++;
    }
  }
  return [...nodes.values()];
}
