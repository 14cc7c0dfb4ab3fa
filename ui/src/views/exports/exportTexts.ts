// What the exports say, in one place.
export const EXPORT_TEXTS = {
  noteMenuTip: "Export this note as PDF, HTML, or text",
  noteMenuButton: "Export",
  exporting: "Exporting…",
  pdf: "PDF",
  html: "HTML",
  plainText: "Plain text",
  savePageCopy: "Save a copy",
  exportPagePdf: "Export PDF",
  exported: "Exported",
  exportedAs: (format: string) => `Exported ${format}`,
  failed: (message: string) => `Export failed: ${message}`,
  fontsMissing: (status: number) => `The formula fonts could not be read (${status})`,
  bundleMissing: (status: number) => `MathJax bundle missing (${status})`,
  mathJaxUnavailable: "[ws] local MathJax unavailable for export; the page keeps its web address",
} as const;
