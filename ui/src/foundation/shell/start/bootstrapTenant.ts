// The personal space's rows: its organization and its user, written once;
// a later start finds them and changes nothing.
import { bridgeDb } from "../../data";
import type { CurrentUser } from "../../stores/spaceStore";

export async function bootstrapTenant(user: CurrentUser): Promise<void> {
  await bridgeDb
    .insertInto("organizations")
    .values({ id: user.orgId, name: `${user.name}'s workspace`, slug: user.orgId })
    .onConflict((oc) => oc.doNothing())
    .execute();
  await bridgeDb
    .insertInto("users")
    .values({ id: user.id, org_id: user.orgId, name: user.name, email: user.email, role: "engineer" })
    .onConflict((oc) => oc.doNothing())
    .execute();
}
