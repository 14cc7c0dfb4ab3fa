// An attachment's size as its chip shows it: whole kilobytes under a
// megabyte, else megabytes with one decimal.
const KIB = 1024;

export function sizeText(bytes: number): string {
  const kb = Math.max(0, bytes) / KIB;
  if (kb < KIB) return `${Math.round(kb)} KB`;
  return `${(kb / KIB).toFixed(1)} MB`;
}
