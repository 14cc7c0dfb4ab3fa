// What this window keeps of a team space beyond its records: the logins it
// invited, the time of the last look at its news, the last space to start
// in, and the space's sync status. Forgotten once the space is gone here.
import { readText, removeKey, STORAGE_KEYS } from "../../../foundation/shell";
import { useSyncStore } from "../../../foundation/stores/syncStore";

export interface ForgetOptions {
  /** Another account here is still in the space: what it invited stays. */
  sharedComputer?: boolean;
  /** The space's entry of the sync status map goes too (not for another person's leave). */
  dropStatus?: boolean;
}

export function forgetSpaceLocally(spaceId: string, person: string, options: ForgetOptions = {}): void {
  if (!options.sharedComputer) removeKey(STORAGE_KEYS.invited(spaceId));
  removeKey(STORAGE_KEYS.looked(person, spaceId));
  const last = STORAGE_KEYS.lastSpace(person);
  if (readText(last) === spaceId) removeKey(last);
  if (options.dropStatus) {
    const { [spaceId]: _gone, ...others } = useSyncStore.getState().statuses;
    useSyncStore.setState({ statuses: others });
  }
}
