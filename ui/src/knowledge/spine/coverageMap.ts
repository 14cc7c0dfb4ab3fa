// The coverage map the assistant reads: per machine and domain, how much is
// filed and how complete it is, and which areas have no documentation.
import { bridgeDb, cachedCoverageMap } from "../../foundation/data";
import { completenessText, contractSummary, machineContractNodes, type ContractNode } from "../contract";
import { chunks } from "../text";
import { rootOf } from "./filingRules";
import { listSpine } from "./spineSlots";
import type { SpineSlot } from "./spineOps";

const HEAD = "## MACHINE COVERAGE MAP\nWhat is documented vs missing. Be explicit when an answer leans on an undocumented area.";

async function filedPerSlot(slotIds: readonly string[]): Promise<Map<string, number>> {
  const counts = new Map<string, number>();
  for (const ids of chunks(slotIds, 400)) {
    const rows = await bridgeDb.selectFrom("kb_nodes").select("spine_slot_id").where("spine_slot_id", "in", ids).where("merged_into", "is", null).execute();
    for (const r of rows) counts.set(r.spine_slot_id ?? "", (counts.get(r.spine_slot_id ?? "") ?? 0) + 1);
  }
  return counts;
}

async function machineLines(orgId: string, key: string, name: string): Promise<string[]> {
  const slots = await listSpine(orgId, key);
  if (slots.length === 0) return [];
  const byId = new Map<string, SpineSlot>(slots.map((s) => [s.id, s]));
  const domainOf = (slotId: string | null | undefined) => {
    const slot = slotId ? byId.get(slotId) : undefined;
    return slot ? rootOf(slot, byId).id : null;
  };
  const perSlot = await filedPerSlot([...byId.keys()]);
  const perDomain = new Map<string, number>();
  for (const [slotId, n] of perSlot) {
    const d = domainOf(slotId);
    if (d) perDomain.set(d, (perDomain.get(d) ?? 0) + n);
  }
  const contract = await machineContractNodes(orgId, key);
  const contractOfDomain = new Map<string, ContractNode[]>();
  for (const node of contract) {
    const d = domainOf(node.spineSlotId);
    if (d) contractOfDomain.set(d, [...(contractOfDomain.get(d) ?? []), node]);
  }

  const lines = [`### ${name} coverage (equipment_key: ${key})`];
  for (const domain of slots.filter((s) => s.kind === "domain")) {
    const n = perDomain.get(domain.id) ?? 0;
    if (domain.coverage === "empty" || n === 0) {
      lines.push(`- ${domain.title}: NO documentation yet (expected for this machine class). Answers here are first-principles inference; say so.`);
      continue;
    }
    const text = completenessText(contractSummary(contractOfDomain.get(domain.id) ?? []));
    lines.push(`- ${domain.title}: ${n} knowledge nodes, coverage ${domain.coverage}${text ? `, ${text}` : ""}`);
  }
  const overall = contractSummary(contract);
  if (overall.contractNodes > 0)
    lines.push(
      `- Overall: ${completenessText(overall)} across ${overall.contractNodes} contract-bearing nodes. Incomplete areas mean the docs stated the entity but not all its required information; flag when an answer depends on a missing field.`,
    );
  return lines;
}

async function build(orgId: string): Promise<string> {
  const machines = await bridgeDb
    .selectFrom("equipment_registry")
    .select(["equipment_key", "display_name"])
    .where("org_id", "=", orgId)
    .orderBy("created_at")
    .orderBy("equipment_key")
    .execute();
  const lines: string[] = [];
  for (const m of machines) {
    const key = m.equipment_key ?? "";
    if (key !== "") lines.push(...(await machineLines(orgId, key, m.display_name || key)));
  }
  return lines.length === 0 ? "" : `${HEAD}\n\n${lines.join("\n")}`;
}

/** The organisation's map, kept ten minutes by the data layer; empty without machines. */
export function buildCoverageMap(orgId: string): Promise<string> {
  return cachedCoverageMap(orgId, () => build(orgId));
}
