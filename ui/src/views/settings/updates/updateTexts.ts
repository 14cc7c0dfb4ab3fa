// What the update notices and the "Check for updates" line say.

export const UPDATE_TOAST_ID = "zelt-update";
export const READY_TOAST_MS = 15_000;

export const readyTitle = (version: string) => `Zelt ${version} is ready`;
export const READY_BODY = "Installed in the background. It takes effect the next time Zelt starts.";
export const RESTART_NOW = "Restart now";
export const AUTO_INSTALL_FAILED_BODY = "Automatic install did not complete. Download now and restart when you are ready.";
export const availableTitle = (version: string) => `Zelt ${version} is available`;
export const AVAILABLE_BODY = "Download now and restart when you are ready.";
export const UPDATE = "Update";
export const LATER = "Later";
export const DOWNLOADING = "Downloading the update...";
export const INSTALLED_TITLE = "Update installed";
export const INSTALLED_BODY = "It takes effect the next time Zelt starts.";
export const updateFailed = (message: string) => `Update failed: ${message}`;
export const CHECK_FAILED_LOG = "[updater] check failed (non-fatal)";

export const CHECKING = "Checking...";
export const latestText = (version: string) => `${version} is the latest version.`;
export const AVAILABLE_TEXT = "A newer version is available. See the notice at the bottom of the window.";
export const UNREACHABLE_TEXT = "Could not reach the update server. Try again later.";
export const NO_FEED_TEXT = "This build has no update feed, so Zelt cannot check for a newer version. Whoever builds Zelt for you can name one.";
