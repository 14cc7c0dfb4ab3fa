// The sync reads and texts under the names the assistant's writing tools use.
import { gitSyncChanges, gitSyncRun, gitSyncStatus, type SyncMode, type SyncRunReport } from "../foundation/native";
import { formatAgo } from "../foundation/data/conventions/ago";
import { describeRun } from "./describe";

export { shortRemote } from "./addresses";

/** The space's repository status (`git_sync_status`), the read behind the store's `refresh`. */
export const getGitStatus = (space: string) => gitSyncStatus(space);

/** One run (`git_sync_run`), the call behind the store's `runCycle`. */
export const runSync = (space: string, mode: SyncMode) => gitSyncRun(space, mode);

/** What the repository holds and would bring (`git_sync_changes`), the read behind `refreshChanges`. */
export const getChanges = (space: string) => gitSyncChanges(space);

/** The text of what a run did. */
export const describeCycle = (report: SyncRunReport | null | undefined): string => describeRun(report).text;

/** {ago} of a stored time. */
export const formatWhen = (time: string | Date | null | undefined): string => formatAgo(time);
