// Where the repository sync's bridge to the native side mounts with the
// frame, once the sync views have set it.
import { mountedSyncBridge } from "./frameSlots";

export function SyncBridge() {
  const Bridge = mountedSyncBridge();
  return Bridge ? <Bridge /> : null;
}
