// The machines of a space as their operations read them.
import { bridgeDb } from "../../foundation/data";

export interface RegisteredMachine {
  id: string;
  equipmentKey: string;
  displayName: string;
  aliases: string[];
  possibleDuplicateOf: string | null;
  taughtVersion: number;
}

export async function registeredMachines(orgId: string): Promise<RegisteredMachine[]> {
  const rows = await bridgeDb
    .selectFrom("equipment_registry")
    .select(["id", "equipment_key", "display_name", "aliases", "possible_duplicate_of", "taught_version"])
    .where("org_id", "=", orgId)
    .orderBy("created_at")
    .orderBy("id")
    .execute();
  return rows.map((r) => ({
    id: r.id,
    equipmentKey: r.equipment_key ?? "",
    displayName: r.display_name ?? "",
    aliases: (r.aliases ?? []).filter((a): a is string => typeof a === "string"),
    possibleDuplicateOf: r.possible_duplicate_of ?? null,
    taughtVersion: r.taught_version ?? 0,
  }));
}

export const withAlias = (aliases: readonly string[], alias: string): string[] =>
  alias === "" || aliases.includes(alias) ? [...aliases] : [...aliases, alias];
