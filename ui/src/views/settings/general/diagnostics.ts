// The diagnostics bundle as the General page asks for it. The configuration
// it carries is built from a fixed list of fields, so no key, token or other
// secret can ever travel in it, whatever the stores come to hold.
import { diagnosticsExport, saveDialog } from "../../../foundation/native";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useUIStore } from "../../../foundation/stores/uiStore";

export interface EffectiveConfiguration {
  preferredModel: string;
  useOwnModel: boolean;
  autoUpdate: boolean;
  runCommands: boolean;
  appVersion: string;
  theme: string;
  zoomFactor: number;
}

export function effectiveConfiguration(): EffectiveConfiguration {
  const s = useSettingsStore.getState();
  const ui = useUIStore.getState();
  return {
    preferredModel: s.preferredModel,
    useOwnModel: s.useOwnModel,
    autoUpdate: s.autoUpdate,
    runCommands: s.runCommands,
    appVersion: s.appVersion,
    theme: ui.theme,
    zoomFactor: ui.webviewZoom,
  };
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** "zelt-diagnostics-{YYYY-MM-DD}.zip" with the local date. */
export function diagnosticsFileName(now: Date): string {
  return `zelt-diagnostics-${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}.zip`;
}

export interface WrittenBundle {
  path: string;
  files: number;
}

/** Asks where to save and writes the bundle there; null when the user cancels. */
export async function exportDiagnostics(now: Date = new Date()): Promise<WrittenBundle | null> {
  const dest = await saveDialog({ defaultPath: diagnosticsFileName(now), filters: [{ name: "Zip archive", extensions: ["zip"] }] });
  if (!dest) return null;
  const settings = useSettingsStore.getState();
  const answer = (await diagnosticsExport({
    dest_path: dest,
    policy_json: JSON.stringify(effectiveConfiguration(), null, 2),
    app_version: settings.appVersion,
    space_id: useSpaceStore.getState().orgId || null,
  })) as unknown as WrittenBundle;
  return { path: answer.path, files: answer.files };
}
