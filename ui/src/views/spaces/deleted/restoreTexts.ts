// What a restore tells the user: that the record is back (for the whole team
// in a team space), which of its links stayed gone, and, at the first restore
// of a space, that older versions of Zelt would delete it again.
import type { DeletedEntry, DeletedRestoreAnswer, RepositoryStatus } from "../../../foundation/native";
import { computerName } from "../../sync/useSpaceSync";
import { formatAgo } from "../shared";
import { DELETED_TEXTS } from "../spaceTexts";

export interface RestoreMessage {
  message: string;
  /** Said once, at the first restore of the space. */
  notice: string | null;
}

export function restoreMessage(answer: DeletedRestoreAnswer, team: boolean, spaceName: string): RestoreMessage {
  const back = team ? DELETED_TEXTS.backForTeam(answer.title, spaceName) : DELETED_TEXTS.back(answer.title);
  const leftOut = answer.left_out > 0 ? DELETED_TEXTS.leftOut(answer.left_out) : "";
  const notice = answer.first_in_space ? (team ? DELETED_TEXTS.firstTeam(spaceName) : DELETED_TEXTS.firstPersonal) : null;
  return { message: back + leftOut, notice };
}

/** "deleted on this computer, 5 min ago" or "deleted on {computer}, …". */
export function deletedWhere(entry: DeletedEntry, repository: RepositoryStatus | null): string {
  const here = entry.machine_id === null || entry.machine_id === repository?.machine?.id;
  const where = here ? DELETED_TEXTS.here : DELETED_TEXTS.on(computerName(repository, entry.machine_id, DELETED_TEXTS.anotherComputer));
  return DELETED_TEXTS.deleted(where, formatAgo(entry.deleted_at));
}

export const kindLabel = (kind: string): string => DELETED_TEXTS.kinds[kind] ?? kind.charAt(0).toUpperCase() + kind.slice(1);
