// The update check at start and on request, and the notices that follow it.
// Every notice uses one toast id, so a newer one replaces the one before.
import { toast } from "sonner";

import { errorText, restart } from "../../../foundation/native";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { hasUpdateFeed } from "./updateFeed";
import { updateSource, type FoundUpdate } from "./updateSource";
import * as T from "./updateTexts";

export type UpdateCheckOutcome = "available" | "latest" | "error" | "no_feed";

const restartNow = () => {
  restart().catch((e) => console.warn("[updater] restart failed", e));
};

function offerUpdate(found: FoundUpdate, body: string = T.AVAILABLE_BODY): void {
  toast(T.availableTitle(found.version), {
    id: T.UPDATE_TOAST_ID,
    description: body,
    duration: Infinity,
    action: { label: T.UPDATE, onClick: () => void installOnRequest() },
    cancel: { label: T.LATER, onClick: () => {} },
  });
}

async function installOnRequest(): Promise<void> {
  toast.loading(T.DOWNLOADING, { id: T.UPDATE_TOAST_ID, description: undefined, duration: Infinity });
  try {
    await updateSource().install();
  } catch (e) {
    toast.error(T.updateFailed(errorText(e)), { id: T.UPDATE_TOAST_ID, duration: Infinity });
    return;
  }
  toast.success(T.INSTALLED_TITLE, {
    id: T.UPDATE_TOAST_ID,
    description: T.INSTALLED_BODY,
    duration: Infinity,
    action: { label: T.RESTART_NOW, onClick: restartNow },
    cancel: { label: T.LATER, onClick: () => {} },
  });
}

async function installSilently(found: FoundUpdate): Promise<void> {
  try {
    await updateSource().install();
  } catch (e) {
    console.warn("[updater] silent install failed", e);
    offerUpdate(found, T.AUTO_INSTALL_FAILED_BODY);
    return;
  }
  toast.success(T.readyTitle(found.version), {
    id: T.UPDATE_TOAST_ID,
    description: T.READY_BODY,
    duration: T.READY_TOAST_MS,
    action: { label: T.RESTART_NOW, onClick: restartNow },
  });
}

function act(found: FoundUpdate): Promise<void> {
  if (useSettingsStore.getState().autoUpdate) return installSilently(found);
  offerUpdate(found);
  return Promise.resolve();
}

/** The start-up check: nothing found ends silently, a failure is only logged; a build without a feed checks nothing. */
export async function scheduleUpdateCheck(): Promise<void> {
  if (!(await hasUpdateFeed())) return;
  let found: FoundUpdate | null;
  try {
    found = await updateSource().check();
  } catch (e) {
    console.warn(T.CHECK_FAILED_LOG, e);
    return;
  }
  if (found) await act(found);
}

/** The check the user asks for; a newer version also brings its notice. A build without a feed checks nothing. */
export async function checkForUpdatesNow(): Promise<UpdateCheckOutcome> {
  if (!(await hasUpdateFeed())) return "no_feed";
  let found: FoundUpdate | null;
  try {
    found = await updateSource().check();
  } catch (e) {
    console.warn(T.CHECK_FAILED_LOG, e);
    return "error";
  }
  if (!found) return "latest";
  void act(found);
  return "available";
}
