// Keeps the sync status of every space current for the window: the native
// side learns who is signed in, each space entered asks for its status, and
// every "sync-status" is stored; one that says records changed refreshes the
// cached queries, runs the upkeep after incoming records and tells the page.
import { useEffect } from "react";

import { invalidateEverything } from "../../foundation/data";
import { EVENTS, gitSyncSetContext, gitSyncStatusNow, useNativeEvent, type SyncStatus } from "../../foundation/native";
import { PAGE_EVENTS, sendPageEvent } from "../../foundation/shell/page/pageEvents";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useSyncStore } from "../../foundation/stores/syncStore";
import { afterIncoming } from "../../sync/afterIncoming";
import { refreshDisplayName } from "../spaces/shared/displayName";

export function receiveSyncStatus(status: SyncStatus | null | undefined): void {
  if (!status || typeof status.space_id !== "string" || status.space_id === "") return;
  useSyncStore.getState().setSyncStatus(status);
  const current = useSpaceStore.getState().orgId;
  if (status.space_id === current)
    refreshDisplayName(current).catch((e) => console.warn("[sync] display name refresh failed", e));
  if (status.changed) {
    void invalidateEverything();
    void afterIncoming(status.space_id);
    sendPageEvent(PAGE_EVENTS.syncChanged, { space_id: status.space_id });
  }
}

export function SyncBridge() {
  const personal = useSpaceStore((s) => s.personalOrgId);
  const current = useSpaceStore((s) => s.orgId);

  useEffect(() => {
    let live = true;
    useSyncStore.getState().resetStatuses();
    gitSyncSetContext(personal || null).then(
      (status) => live && useSyncStore.getState().setSyncStatus(status),
      (e) => console.warn("[sync] sign-in context not set", e),
    );
    return () => {
      live = false;
    };
  }, [personal]);

  useEffect(() => {
    if (!current) return;
    let live = true;
    gitSyncStatusNow(current).then(
      (status) => {
        if (!live) return;
        useSyncStore.getState().setSyncStatus(status);
        refreshDisplayName(current).catch((e) => console.warn("[sync] display name refresh failed", e));
      },
      (e) => console.warn("[sync] status read failed", e),
    );
    return () => {
      live = false;
    };
  }, [current]);

  useNativeEvent<SyncStatus>(EVENTS.syncStatus, (e) => receiveSyncStatus(e.payload));
  return null;
}
