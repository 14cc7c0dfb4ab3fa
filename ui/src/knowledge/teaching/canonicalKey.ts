// The registered key a machine is known by: the key itself when registered,
// else the machine that lists it among its aliases.
import { bridgeDb } from "../../foundation/data";

export async function resolveCanonicalKey(orgId: string, key: string): Promise<string> {
  try {
    const rows = await bridgeDb
      .selectFrom("equipment_registry")
      .select(["equipment_key", "aliases"])
      .where("org_id", "=", orgId)
      .orderBy("created_at")
      .orderBy("id")
      .execute();
    if (rows.some((r) => r.equipment_key === key)) return key;
    const owner = rows.find((r) => (r.aliases ?? []).includes(key));
    return owner?.equipment_key ?? key;
  } catch (e) {
    console.warn("[teaching] the machine registry could not be read; keeping the key as given", e);
    return key;
  }
}
