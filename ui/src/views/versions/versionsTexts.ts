// What the versions dialog says.
export const VERSIONS_TEXTS = {
  title: (what: string) => `Versions of ${what}`,
  loading: "Loading",
  none: "No earlier versions yet. Zelt keeps one before each of its own edits, one of your edits at most every minute, and one for every sync.",
  pick: "Pick a version to see what would change.",
  legend: "Lines removed are the current text; lines added come back with this version.",
  same: "Same text as now.",
  synced: "synced",
  local: "on this laptop",
  restore: "Restore this version",
  restoring: "Restoring",
  restoreQuestion: (described: string) =>
    `Bring back this version (${described})? The current version is kept too, so this can be undone.`,
  restoreConfirm: "Restore",
  close: "Close",
  button: "Versions",
} as const;

/** ", {n} B" under 1024 bytes, else ", {n} KB" rounded. */
export const versionSize = (bytes: number): string => (bytes < 1024 ? `, ${bytes} B` : `, ${Math.round(bytes / 1024)} KB`);
