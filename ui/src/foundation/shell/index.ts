// The frame every view lives in: the page's storage, events and theme, the
// start functions and the hooks by which later features join the start.
export * from "./page/storage";
export * from "./page/pageEvents";
export * from "./page/theme";
export { HookList } from "./start/hookList";
export * from "./start/startHooks";
export { setReadingSettleHook, readingSettled } from "./start/readingSettle";
export { zeltDataDir, resetDataDirCache } from "./start/dataDir";
export { forwardConsoleToLog, logMessageOf } from "./start/consoleToLog";
export { scheduleBootEmbeddingCatchup, ensureEmbeddings, type EmbeddingRun } from "./start/embeddingCatchup";
export { bootstrapTenant } from "./start/bootstrapTenant";
export { enterSpace, indexSpaceNotes, installSpaceWork, runWorkflowStep, type SpaceWork } from "./start/enterSpace";
export { resetSpaceState, type ResetOptions } from "./start/resetSpaceState";
export { startLocal, ensureLocalStart, userFromIdentity } from "./start/startLocal";
export { maybeAutoOpenChat } from "./start/autoOpenChat";
export { AppGate } from "./start/AppGate";
export { AppShell } from "./frame/AppShell";
export {
  addFrameOverlay,
  setDocumentReadingHook,
  setFooterSyncChip,
  setSpaceSwitcher,
  setStartPageNews,
  setSyncBridge,
  type DocumentReadingHook,
} from "./frame/frameSlots";
