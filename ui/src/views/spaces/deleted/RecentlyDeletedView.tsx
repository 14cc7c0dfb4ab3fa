// "Recently deleted in {space}": the cases, manuals and knowledge deleted in
// the last 60 days, each with where and when, and one restore at a time. A
// restore refreshes every cache and brings the embeddings up to date, since
// the restored knowledge comes back without them.
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";

import { invalidateEverything } from "../../../foundation/data";
import { deletedRestore, errorText, type DeletedEntry } from "../../../foundation/native";
import { ensureEmbeddings } from "../../../foundation/shell";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { useDeletedRecords } from "../spaceQueries";
import { DELETED_TEXTS } from "../spaceTexts";
import { deletedWhere, kindLabel, restoreMessage } from "./restoreTexts";
import "../spaces.css";

/** As many batches as the catch-up at start takes. */
export const RESTORE_EMBEDDING_BATCHES = 50;

export interface RecentlyDeletedProps {
  spaceId: string;
  spaceName: string;
  team: boolean;
}

async function afterRestore(): Promise<void> {
  await invalidateEverything();
  try {
    await ensureEmbeddings({ maxBatches: RESTORE_EMBEDDING_BATCHES });
  } catch (e) {
    console.warn("[embeddings] catch-up after a restore failed", e);
  }
}

export function RecentlyDeletedView({ spaceId, spaceName, team }: RecentlyDeletedProps) {
  const list = useDeletedRecords(spaceId);
  const status = useSyncStore((s) => s.status);
  const [restoring, setRestoring] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // Two clicks in one moment still start one restore.
  const busy = useRef(false);

  useEffect(() => {
    // The computers' names come with the space's sync status.
    if (!useSyncStore.getState().status) void useSyncStore.getState().refresh(spaceId);
  }, [spaceId]);

  const restore = async (entry: DeletedEntry) => {
    if (busy.current) return;
    busy.current = true;
    const key = `${entry.table}:${entry.id}`;
    setRestoring(key);
    setFailure(null);
    try {
      const answer = await deletedRestore(spaceId, entry.table, entry.id);
      const { message, notice } = restoreMessage(answer, team, spaceName);
      toast.success(message, notice ? { description: notice, duration: 12_000 } : undefined);
      await afterRestore();
    } catch (e) {
      setFailure(errorText(e));
    } finally {
      busy.current = false;
      setRestoring(null);
    }
  };

  return (
    <div className="recently-deleted">
      {list.isPending && <p className="muted space-view-note">{DELETED_TEXTS.looking}</p>}
      {list.isError && <p className="failed space-view-note">{DELETED_TEXTS.failed(errorText(list.error))}</p>}
      {list.data?.length === 0 && <p className="muted space-view-note">{DELETED_TEXTS.empty}</p>}
      {list.data && list.data.length > 0 && (
        <ul className="deleted-list">
          {list.data.map((entry) => {
            const key = `${entry.table}:${entry.id}`;
            return (
              <li key={key} className="deleted-row">
                <div className="deleted-text">
                  <span className="deleted-kind">{kindLabel(entry.kind)}</span>
                  <span className="deleted-title">{entry.title}</span>
                  <span className="deleted-when muted">{deletedWhere(entry, status)}</span>
                </div>
                <button className="button small" disabled={restoring !== null} onClick={() => void restore(entry)}>
                  {restoring === key ? DELETED_TEXTS.restoring : DELETED_TEXTS.restore}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {failure && (
        <p className="failed space-view-note" role="alert">
          {failure}
        </p>
      )}
      <p className="space-view-footer muted">
        {DELETED_TEXTS.footer} {team ? DELETED_TEXTS.footerTeam : DELETED_TEXTS.footerPersonal}
      </p>
    </div>
  );
}
