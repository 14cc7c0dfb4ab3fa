// What happens when the main script runs, in order: the features' start-up
// work, the copy of console warnings to the native log, the save before the
// window closes, the reader's settle hook, then the window's content.
import { StrictMode, type ComponentType } from "react";
import { createRoot } from "react-dom/client";

import { connectGraphRefresh, invalidateAfterReading } from "../../data";
import { useGraphStore } from "../../stores/graphStore";
import { useUIStore } from "../../stores/uiStore";
import { applyTheme } from "../page/theme";
import { installCloseGuard } from "./closeGuard";
import { forwardConsoleToLog } from "./consoleToLog";
import { scheduleBootEmbeddingCatchup } from "./embeddingCatchup";
import { setReadingSettleHook } from "./readingSettle";
import { loadRunningVersion } from "./runningVersion";
import { markBoot, markBooted, markFirstFrame } from "./startMarks";
import { readingStart, toolRegistrations, updateChecks } from "./startHooks";

export const UPDATE_CHECK_DELAY_MS = 8000;

async function runReadingStart(): Promise<void> {
  for (const step of readingStart.list()) {
    try {
      await step();
    } catch (e) {
      console.warn("[Zelt] index area upkeep failed", e);
    }
  }
}

/** Step 4: the registered update checks, once, 8,000 ms after start. */
export function startUpdateChecks(): void {
  setTimeout(() => void updateChecks.runAll("[updater] update check failed"), UPDATE_CHECK_DELAY_MS);
}

/** The window's content is the caller's (the top of the front end), so the start stays below every feature. */
export function boot(root: HTMLElement, App: ComponentType): void {
  markBoot();
  for (const register of toolRegistrations.list()) register();
  void loadRunningVersion();
  scheduleBootEmbeddingCatchup();
  void runReadingStart();
  startUpdateChecks();
  forwardConsoleToLog();
  installCloseGuard();
  connectGraphRefresh(() => void useGraphStore.getState().refreshAfterMutation());
  setReadingSettleHook(invalidateAfterReading);
  applyTheme(useUIStore.getState().theme);
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  markBooted();
  markFirstFrame();
}
