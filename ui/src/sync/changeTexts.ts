// The words the assistant's sync tool tells a run and the pending changes in.
import type { ChangeList, SyncChanges, SyncMode } from "../foundation/native";

const PAST: Readonly<Record<SyncMode, string>> = { fetch: "Fetched", pull: "Pulled", push: "Pushed", sync: "Synced" };

/** "Fetched", "Pulled", "Pushed" or "Synced". */
export const modePast = (mode: SyncMode): string => PAST[mode];

/** The listed rows and the folded ones of one direction. */
export function changeCount(list: ChangeList | null | undefined): number {
  const folded = Object.values(list?.folded ?? {}).reduce((sum, n) => sum + (Number.isFinite(n) ? n : 0), 0);
  return (list?.rows?.length ?? 0) + folded;
}

/** "{n} incoming, {m} outgoing". */
export const describeChanges = (changes: SyncChanges | null | undefined): string =>
  `${changeCount(changes?.incoming)} incoming, ${changeCount(changes?.outgoing)} outgoing`;
