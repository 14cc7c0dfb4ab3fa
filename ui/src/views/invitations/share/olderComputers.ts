// The other computers of the personal space whose Zelt is older than the one
// that understands shared machines: until updated, each keeps its own copy.
import { gitSyncStatus } from "../../../foundation/native";
import { isOlderThan, SHARED_MACHINES_VERSION } from "../../../invitations";

/** Their names; none when the personal space's repository cannot be read. */
export async function olderPersonalComputers(personalSpaceId: string): Promise<string[]> {
  try {
    const status = await gitSyncStatus(personalSpaceId);
    const here = status.machine?.id ?? null;
    return status.machines
      .filter((m) => m.id !== here && isOlderThan(m.app_version, SHARED_MACHINES_VERSION))
      .map((m) => m.name.trim() || m.id);
  } catch (e) {
    console.warn("[share] the personal space's computers could not be read", e);
    return [];
  }
}
