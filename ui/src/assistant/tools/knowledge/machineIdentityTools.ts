// merge_machines, rename_machine and set_machine_family: the engineer says
// which registry records are one machine, what a machine is called, and which
// machines are generations of one family. Each is taught as identity.
import { bridgeDb, inSpace, invalidateEverything } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { linkGenerationToFamily } from "../../../knowledge/families";
import { renameMachine as renameRegisteredMachine } from "../../../knowledge/index";
import { confirmEquipmentMerge, machineKeySlug, registeredMachines, type FoundMachine } from "../../../knowledge/machines";
import { invalidateCoverageCache } from "../../../knowledge/spine";
import { appendTeachingEvent } from "../../../knowledge/teaching";
import { collapse } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { argText, indexArtifact } from "./toolArgs";
import { toolMachine } from "./toolMachine";

const SAME_MACHINE = "duplicate and canonical resolve to the same machine";

type Pair = { ok: true; duplicate: FoundMachine; canonical: FoundMachine } | { ok: false; refusal: string };

async function machinePair(args: ToolArguments, context: ToolContext): Promise<Pair> {
  const duplicate = await toolMachine(context.orgId, argText(args, "duplicate"), null, "duplicate", "duplicate: ");
  if (!duplicate.ok) return duplicate;
  const canonical = await toolMachine(context.orgId, argText(args, "canonical"), context.equipmentKey, "canonical", "canonical: ");
  if (!canonical.ok) return canonical;
  if (duplicate.machine.equipmentKey === canonical.machine.equipmentKey) return { ok: false, refusal: SAME_MACHINE };
  return { ok: true, duplicate: duplicate.machine, canonical: canonical.machine };
}

export async function mergeMachines(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const pair = await machinePair(args, context);
  if (!pair.ok) return toolFailure("merge_machines", pair.refusal);
  const { duplicate, canonical } = pair;
  await confirmEquipmentMerge({ orgId: context.orgId, duplicateKey: duplicate.equipmentKey, canonicalKey: canonical.equipmentKey });
  await appendTeachingEvent({
    orgId: context.orgId,
    equipmentKey: canonical.equipmentKey,
    kind: "identity",
    payload: { note: `${duplicate.displayName} is the same machine as ${canonical.displayName} (merged)` },
    createdBy: context.userId,
  });
  return toolSuccess("merge_machines", {
    merged: duplicate.equipmentKey,
    into: canonical.equipmentKey,
    note: "Documents, teachings, and aliases moved to the canonical machine.",
    artifacts: [indexArtifact(canonical.equipmentKey, canonical.displayName)],
  });
}

export async function checkMergeMachines(args: ToolArguments, context: ToolContext): Promise<string | null> {
  const pair = await machinePair(args, context);
  if (pair.ok) return null;
  return pair.refusal === SAME_MACHINE ? `${SAME_MACHINE}; name two different records.` : pair.refusal;
}

export async function renameMachine(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const name = collapse(argText(args, "new_name"));
  if (!name) return toolFailure("rename_machine", "new_name is required (the name to use from now on)");
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  if (!found.ok) return toolFailure("rename_machine", found.refusal);
  const key = found.machine.equipmentKey;
  let renamed: { from: string; to: string };
  try {
    renamed = await renameRegisteredMachine({ orgId: context.orgId, equipmentKey: key, name, reason: "agent" });
  } catch (e) {
    return toolFailure("rename_machine", errorText(e));
  }
  await appendTeachingEvent({
    orgId: context.orgId,
    equipmentKey: key,
    kind: "identity",
    payload: { note: `${renamed.from} is now called ${renamed.to} (renamed)` },
    createdBy: context.userId,
  });
  void invalidateEverything();
  return toolSuccess("rename_machine", {
    machine: key,
    from: renamed.from,
    to: renamed.to,
    note: "The old name stays as an alias.",
    artifacts: [indexArtifact(key, renamed.to)],
  });
}

export async function checkRenameMachine(args: ToolArguments, context: ToolContext): Promise<string | null> {
  const name = collapse(argText(args, "new_name"));
  if (!name) return "new_name is required (the name to use from now on).";
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  if (!found.ok) return found.refusal;
  const other = (await registeredMachines(context.orgId)).find(
    (m) => m.equipmentKey !== found.machine.equipmentKey && m.displayName.trim().toLowerCase() === name.toLowerCase(),
  );
  return other ? `Another machine (${other.equipmentKey}) is already called "${name}". If they are the same machine, use merge_machines.` : null;
}

const generationNames = (args: ToolArguments): string[] =>
  argText(args, "generations")
    .split(",")
    .map((g) => g.trim())
    .filter((g) => g !== "");

/** Why the family cannot be formed, or null. */
async function familyRefusal(orgId: string, family: string, familyKey: string, generations: readonly FoundMachine[]): Promise<string | null> {
  if (familyKey === "") return "family_name must contain letters or digits (used to build the family key)";
  if (generations.some((g) => g.equipmentKey === familyKey))
    return `"${family}" resolves to the same key as one of the generations; pick a distinct family name (e.g. add "platform")`;
  const registry = await bridgeDb.selectFrom("equipment_registry").select(["equipment_key", "parent_key"]).where("org_id", "=", orgId).execute();
  const existing = registry.find((m) => m.equipment_key === familyKey);
  if (existing?.parent_key) return `"${family}" is already a generation of another family; pick a different name`;
  if (existing && !registry.some((m) => m.parent_key === familyKey)) {
    const own = await bridgeDb
      .selectFrom("kb_documents")
      .select("id")
      .where((eb) => inSpace(eb, "org_id", orgId))
      .where("equipment_key", "=", familyKey)
      .limit(1)
      .executeTakeFirst();
    if (own) return `"${family}" matches an existing machine with its own documents; pick a distinct family name`;
  }
  const parentOfOthers = generations.find((g) => registry.some((m) => m.parent_key === g.equipmentKey));
  if (parentOfOthers) return `${parentOfOthers.displayName} is itself a family; name its generations directly instead`;
  return null;
}

export async function setMachineFamily(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const family = collapse(argText(args, "family_name"));
  const names = generationNames(args);
  if (!family || names.length === 0) return toolFailure("set_machine_family", "family_name and generations are required");
  const generations: FoundMachine[] = [];
  for (const name of names) {
    const found = await toolMachine(context.orgId, name, null);
    if (!found.ok) return toolFailure("set_machine_family", found.refusal);
    if (!generations.some((g) => g.equipmentKey === found.machine.equipmentKey)) generations.push(found.machine);
  }
  if (generations.length < 2) return toolFailure("set_machine_family", "Name at least two DISTINCT generations to form a family");
  const familyKey = machineKeySlug(family, "");
  const refusal = await familyRefusal(context.orgId, family, familyKey, generations);
  if (refusal) return toolFailure("set_machine_family", refusal);

  for (const g of generations)
    await linkGenerationToFamily({ orgId: context.orgId, familyKey, familyDisplayName: family, generationKey: g.equipmentKey });
  await appendTeachingEvent({
    orgId: context.orgId,
    equipmentKey: familyKey,
    kind: "identity",
    payload: { note: `${generations.map((g) => g.displayName).join(" and ")} are generations of ${family}; shared knowledge lives at the family level` },
    createdBy: context.userId,
  });
  invalidateCoverageCache();
  return toolSuccess("set_machine_family", {
    family_key: familyKey,
    generations: generations.map((g) => g.equipmentKey),
    note: "Generations now inherit the family's knowledge; file shared documents on the family.",
    artifacts: [indexArtifact(familyKey, family)],
  });
}

export async function checkSetMachineFamily(args: ToolArguments, context: ToolContext): Promise<string | null> {
  const names = generationNames(args);
  if (names.length < 2) return "generations must name at least two machines, comma-separated.";
  for (const name of names) {
    const found = await toolMachine(context.orgId, name, null);
    if (!found.ok) return found.refusal;
  }
  return null;
}
