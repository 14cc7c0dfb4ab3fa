// The sync chip's marks: two turning arrows, and a warning triangle.
export const SyncIcon = ({ spinning }: { spinning: boolean }) => (
  <svg
    className={spinning ? "sync-icon spinning" : "sync-icon"}
    width="12"
    height="12"
    viewBox="0 0 16 16"
    fill="none"
    stroke="currentColor"
    strokeWidth="1.5"
    strokeLinecap="round"
    strokeLinejoin="round"
    aria-hidden="true"
  >
    <path d="M13.5 6.5A5.5 5.5 0 0 0 3.3 4.8" />
    <path d="M3 2v3h3" />
    <path d="M2.5 9.5a5.5 5.5 0 0 0 10.2 1.7" />
    <path d="M13 14v-3h-3" />
  </svg>
);

export const WarningIcon = () => (
  <svg className="sync-icon" width="12" height="12" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinejoin="round" aria-hidden="true">
    <path d="M8 2 14.5 13.5h-13z" />
    <path d="M8 6.5v3.2M8 11.6v.1" strokeLinecap="round" />
  </svg>
);
