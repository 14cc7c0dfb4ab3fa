// The reader's part in the window: readings left running by the last run are
// marked interrupted at start-up (before the index upkeep, which reads them),
// a settled reading refreshes the views, and each tab's reading dot follows
// the live readings.
import { setDocumentReadingHook } from "../../../foundation/shell/frame/frameSlots";
import { readingSettled } from "../../../foundation/shell/start/readingSettle";
import { readingStart } from "../../../foundation/shell/start/startHooks";
import { useDocumentBeingRead } from "./extractionHooks";
import { extractionManager } from "./extractionManager";

let registered = false;

export function registerReading(): void {
  if (registered) return;
  registered = true;
  readingStart.add(() => extractionManager.markInterrupted());
  extractionManager.setOnSettled(readingSettled);
  setDocumentReadingHook(useDocumentBeingRead);
}
