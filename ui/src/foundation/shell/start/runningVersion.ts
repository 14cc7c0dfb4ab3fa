// The version the settings show and the hosted service is told is the running
// program's: a release carries its own, stamped when it is built, so the
// store's starting value is replaced by the shell's answer at start.
import { appVersion } from "../../native";
import { useSettingsStore } from "../../stores/settingsStore";

export async function loadRunningVersion(): Promise<void> {
  try {
    const version = await appVersion();
    if (typeof version === "string" && version !== "") useSettingsStore.setState({ appVersion: version });
  } catch (e) {
    console.warn("[Zelt] the running version could not be read", e);
  }
}
