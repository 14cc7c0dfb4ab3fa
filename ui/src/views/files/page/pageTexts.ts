// What the page view says.
import { CSV_ROWS_SHOWN } from "./csvTable";

export const PAGE_TEXTS = {
  loading: "Loading...",
  failedToLoad: (error: string) => `Failed to load file: ${error}`,
  conflict: "This file changed on disk while you were editing it (Zelt, or another window).",
  loadNewVersion: "Load the new version",
  keepMyEdits: "Keep my edits",
  save: "Save",
  saving: "Saving...",
  saved: "Saved",
  saveFailed: (message: string) => `Could not save: ${message}`,
  resolveFirst: "Resolve the change below first",
  preview: "Preview",
  code: "Code",
  viewMode: "View",
  openInApp: "Open in App",
  openInSystem: "Open in System Application",
  openFailed: (message: string) => `Could not open: ${message}`,
  htmlSource: "HTML source",
  fileContents: "File contents",
  csvMore: (rows: number) => `Showing first ${CSV_ROWS_SHOWN} rows of ${rows}`,
  mediaType: (type: string) => `(${type})`,
  previewTitle: (path: string) => `Preview of ${path}`,
  previewFailed: (message: string) => `The preview could not be shown: ${message}`,
} as const;

