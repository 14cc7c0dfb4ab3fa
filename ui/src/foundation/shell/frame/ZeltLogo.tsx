// The program's mark: a tent, drawn in the accent colour.
export function ZeltLogo({ size = 16 }: { size?: number }) {
  return (
    <svg className="zelt-logo" width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path d="M8 1.5L1.5 14h13z" fill="var(--accent)" />
      <path d="M8 6.5L5.6 14h4.8z" fill="var(--surface)" />
      <path d="M8 1.5v5" stroke="var(--surface)" strokeWidth="1" />
    </svg>
  );
}
