// Wires the sync views into the window: the chip into the footer, the bridge
// beside the frame and the Sync page into the settings.
import { setFooterSyncChip, setSyncBridge } from "../../foundation/shell/frame/frameSlots";
import { setSettingsPageView } from "../settings/settingsPages";
import { SyncSettings } from "./settings/SyncSettings";
import { SyncBridge } from "./SyncBridge";
import { SyncStatusChip } from "./SyncStatusChip";

export function registerSync(): void {
  setSyncBridge(SyncBridge);
  setFooterSyncChip(SyncStatusChip);
  setSettingsPageView("sync", SyncSettings);
}
